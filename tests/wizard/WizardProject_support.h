#pragma once
// A project folder for the wizard's tests: files written into a fresh temporary folder, the
// IDE's registry keys in a sealed registry, and language files made from a header.
#include <string>

#include "common/TestSupport.h"
#include "platform/rtl/Types.h"

namespace wizardtest {

// Points the emulated registry at a folder of the test program and writes the IDE keys that a
// Delphi project needs (RootDir and the library search path).
void InstallIDERegistry(const std::string& rootDir = "C:\\IDE",
                        const std::string& searchPath = "$(DELPHI)\\lib;C:\\My Libs");
// Removes the IDE keys again.
void RemoveIDERegistry();

class TProjectFolder {
  public:
    std::string Path(const std::string& name) const { return dir_.Path(name); }
    rtl::UnicodeString UPath(const std::string& name) const;
    const std::string& Dir() const { return dir_.Dir(); }
    // Writes Text (UTF-8) as the file Name, making its folders.
    void Write(const std::string& name, const std::string& text) const;
    bool Exists(const std::string& name) const;

  private:
    testsupport::TTempDir dir_;
};

// Writes a language file that holds only a header (no items).
void WriteLangFile(const rtl::UnicodeString& fileName, uint32_t locale,
                   const rtl::UnicodeString& englishName, bool native, int version = 1);

// A language file of the refresh fixture project, made from its native file, with SHello of
// unit Main and the caption of MainForm translated; every item counts translated.
void WriteFixtureTranslation(const rtl::UnicodeString& nativeFileName,
                             const rtl::UnicodeString& fileName, uint16_t locale,
                             const rtl::UnicodeString& hello, const rtl::UnicodeString& caption);

} // namespace wizardtest
