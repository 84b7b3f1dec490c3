# Every folder builds from the sources it holds, so adding a unit needs no edit here.

# vp_unit_library(NAME SHARED|STATIC DIRS d1 d2 ... [EXCLUDE f1 ...] LIBS l1 l2 ...)
# EXCLUDE names sources of those folders that belong elsewhere (a program's main).
function(vp_unit_library name kind)
  cmake_parse_arguments(U "" "" "DIRS;EXCLUDE;LIBS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS U_DIRS)
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  foreach(excluded IN LISTS U_EXCLUDE)
    list(REMOVE_ITEM sources ${PROJECT_SOURCE_DIR}/${excluded})
  endforeach()
  if(NOT sources)
    # A placeholder keeps the target (and what links it) valid before its first unit lands.
    set(stub ${CMAKE_BINARY_DIR}/stubs/${name}_empty.cpp)
    file(WRITE ${stub} "namespace { [[maybe_unused]] int unit_placeholder; }\n")
    set(sources ${stub})
  endif()
  add_library(${name} ${kind} ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${U_LIBS})
endfunction()

# vp_test_folder(DIR LIBS ...): tests/DIR/*_test.cpp become one program labelled "unit",
# tests/DIR/*_interop.cpp one labelled "interop", tests/DIR/*_gui.cpp one labelled "gui".
function(vp_test_folder dir)
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  string(REPLACE "/" "_" base ${dir})
  foreach(kind test interop gui)
    file(GLOB found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${dir}/*_${kind}.cpp)
    if(NOT found)
      continue()
    endif()
    file(GLOB helpers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${dir}/*_support.cpp
                                        ${PROJECT_SOURCE_DIR}/tests/common/*.cpp)
    if(kind STREQUAL "test")
      set(label unit)
    else()
      set(label ${kind})
    endif()
    set(target ${base}_${label}_tests)
    add_executable(${target} ${found} ${helpers})
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${target} PRIVATE
      VP_SOURCE_DIR="${PROJECT_SOURCE_DIR}" VP_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
    if(kind STREQUAL "gui")
      # Gui programs make their Qt application in a main of their own.
      target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common/gui/GuiTestMain.cpp)
      target_compile_definitions(${target} PRIVATE VP_SCREENSHOTS="${CMAKE_BINARY_DIR}/screenshots")
      target_link_libraries(${target} PRIVATE ${T_LIBS} Qt6::Widgets Qt6::Test GTest::gtest GTest::gmock)
    else()
      target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
    endif()
    gtest_discover_tests(${target} PROPERTIES LABELS ${label} DISCOVERY_TIMEOUT 60)
  endforeach()
endfunction()

# vp_form_resources(TARGET FORMS f1 f2 ... [VERSION file]): the text form files become the RCDATA
# resources of the target's own resource image (platform/vcl/ProgramForms.h), remade when one
# changes; VERSION names the bytes of its version resource.
function(vp_form_resources target)
  cmake_parse_arguments(F "" "VERSION" "FORMS" ${ARGN})
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${target}_forms.cpp)
  set(version_option)
  if(F_VERSION)
    set(version_option --version=${F_VERSION})
  endif()
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
            $<TARGET_FILE:FormResources> ${output} ${version_option} ${F_FORMS}
    DEPENDS FormResources ${F_FORMS} ${F_VERSION}
    COMMENT "Form resources of ${target}" VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
