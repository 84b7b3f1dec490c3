#pragma once
// The program's own form resources: the image that the build's FormResources step makes from
// the program's text form files (vp_form_resources in cmake/Units.cmake), registered at start
// as the program's resources, so that its windows are made from their resources like any
// application's forms.
#include <cstddef>

#include "platform/win/Module.h"

namespace vcl {

extern const unsigned char ProgramFormsImage[];
extern const size_t ProgramFormsImageSize;

// Makes the image the program's module, named FileName.
inline win::HMODULE RegisterProgramForms(const rtl::UnicodeString& fileName) {
    return win::RegisterProgramResources(fileName, ProgramFormsImage, ProgramFormsImageSize);
}

} // namespace vcl
