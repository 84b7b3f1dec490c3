// FormResources: the build step that turns a program's text form files into its own resource
// image. Each form becomes an RCDATA resource named by its class (upper case, as resource
// compilers store names) holding the binary form stream; the resources are written as a
// resource-only DLL image, which the program registers at start with RegisterProgramForms.
//
//   FormResources <output.cpp> [--version=<file>] <form file>...
//
// --version names the bytes of a version resource (VS_VERSIONINFO), which the image gets as
// its version resource 1.
//
// The output is a C++ source defining ProgramFormsImage and ProgramFormsImageSize. A form file
// that does not convert fails the build with its name and the codec's message.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/rtl/Stream.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/FormStream.h"
#include "runtime/WinResProc.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Adds the form of one text form file to the RCDATA block.
void AddForm(idiomatix::TResRCData& block, const std::string& path) {
    vcl::TFormObject form = vcl::FormObjectFromText(ReadFile(path));
    rtl::TBytes binary = vcl::WriteBinaryForm(form);
    rtl::UnicodeString name = rtl::UpperCase(rtl::Utf8ToUnicode(form.Header.ClassName));
    if (block.IndexOfName(name) >= 0)
        throw std::runtime_error("a second form of class " + form.Header.ClassName);
    idiomatix::TResRCDataItem* item = block.Add(name, false);
    item->Data().Write(binary.data(), binary.size());
}

// A block of RCDATA items written under the version resource type.
class TResVersionData : public idiomatix::TResRCData {
  public:
    using TResRCData::TResRCData;
    idiomatix::TVResourceType GetResourceType() override { return idiomatix::rtVersion; }
};

void AddVersion(idiomatix::TResProcessor& resources, const std::string& path) {
    const std::string bytes = ReadFile(path);
    auto* block = static_cast<TResVersionData*>(
        resources.AddBlock(std::make_unique<TResVersionData>(&resources)));
    idiomatix::TResRCDataItem* item = block->Add(u"1", true);
    item->Data().Write(bytes.data(), bytes.size());
}

std::string ImageSource(const rtl::TBytes& image) {
    std::ostringstream out;
    out << "// Made by FormResources from the program's form files; not edited by hand.\n"
           "#include <cstddef>\n\n"
           "namespace vcl {\n\n"
           "extern const unsigned char ProgramFormsImage[];\n"
           "extern const size_t ProgramFormsImageSize;\n\n"
           "const unsigned char ProgramFormsImage[] = {";
    for (size_t i = 0; i < image.size(); ++i)
        out << (i % 16 ? " " : "\n    ") << unsigned(image[i]) << ",";
    out << "\n};\nconst size_t ProgramFormsImageSize = sizeof(ProgramFormsImage);\n\n"
           "} // namespace vcl\n";
    return out.str();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "Usage: FormResources <output.cpp> [--version=<file>] <form file>...\n");
        return 2;
    }
    std::string current;
    try {
        idiomatix::TResProcessor resources;
        // The same forms give the same image: the time stamps do not follow the clock.
        resources.LocalNow = [] { return 0.0; };
        auto* block = static_cast<idiomatix::TResRCData*>(
            resources.AddBlock(std::make_unique<idiomatix::TResRCData>(&resources)));
        const std::string versionOption = "--version=";
        for (int i = 2; i < argc; ++i) {
            current = argv[i];
            if (current.rfind(versionOption, 0) == 0)
                AddVersion(resources, current.substr(versionOption.size()));
            else
                AddForm(*block, current);
        }
        current.clear();
        rtl::TMemoryStream image;
        resources.CreateDLLStream(image);
        std::string source = ImageSource(image.Bytes());
        std::string output = argv[1];
        std::ofstream out(output + ".tmp", std::ios::binary);
        out << source;
        out.close();
        if (!out || std::rename((output + ".tmp").c_str(), output.c_str()) != 0)
            throw std::runtime_error("cannot write " + output);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s%s%s\n", current.c_str(), current.empty() ? "" : ": ", e.what());
        return 1;
    }
    return 0;
}
