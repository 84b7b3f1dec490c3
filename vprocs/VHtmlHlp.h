#pragma once
// Opens a compiled HTML help file at a topic through the platform's help viewer. Where the
// platform has no help viewer, the requests are recorded instead, so callers and tests can see
// what would have been shown.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/rtl/Types.h"

namespace vprocs {

using rtl::UnicodeString;

// Help command: show the topic of a context number given as Data.
inline constexpr uint32_t HelpShowContext = 15;

class THtmlHelpViewer {
  public:
    virtual ~THtmlHelpViewer() = default;
    virtual void Show(const UnicodeString& FileName, uint32_t Command, uint32_t Data) = 0;
};

struct THtmlHelpCall {
    UnicodeString FileName;
    uint32_t Command = 0;
    uint32_t Data = 0;
    bool operator==(const THtmlHelpCall&) const = default;
};

// The viewer used while none is installed: keeps every request.
class THtmlHelpRecorder : public THtmlHelpViewer {
  public:
    void Show(const UnicodeString& FileName, uint32_t Command, uint32_t Data) override;
    std::vector<THtmlHelpCall> Calls() const;
    void Clear();

  private:
    mutable std::mutex lock_;
    std::vector<THtmlHelpCall> calls_;
};

// Installs the viewer that OpenHtmlHelp uses from now on; nullptr goes back to the recorder.
void SetHtmlHelpViewer(std::unique_ptr<THtmlHelpViewer> Viewer);
THtmlHelpRecorder& HtmlHelpRecorder();

void OpenHtmlHelp(const UnicodeString& FileName, uint32_t Command, uint32_t Data);

} // namespace vprocs
