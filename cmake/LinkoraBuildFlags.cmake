# Warnings and precompiled headers for every target of ours. Included after the JUCE
# library is defined, so the modules' own sources are compiled without them; the module
# headers are system headers to our sources, so every warning printed is about our code.

option(LINKORA_WARNINGS_AS_ERRORS "Treat compiler warnings as errors (the test command sets it in CI)" OFF)
add_compile_options(-Wall -Wextra -Wshadow
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>
  $<$<COMPILE_LANGUAGE:CXX>:-Woverloaded-virtual>)
if(LINKORA_WARNINGS_AS_ERRORS)
  add_compile_options(-Werror)
endif()

# The JUCE headers cost a few seconds in every source that includes them, and compiling
# them into a precompiled header costs half a minute or more. GUI adds the interface
# modules, TESTS GoogleTest. Targets that precompile the same headers with the same flags
# share one: the first such target (libraries: the lowest layer; test programs: a
# threaded one, which every build tree builds) compiles it, the later ones reuse it.
# Libraries and programs are kept apart (-fPIC against -fPIE).
function(linkora_precompile target)
  cmake_parse_arguments(PCH "GUI;TESTS" "" "" ${ARGN})
  set(headers <juce_core/juce_core.h> <juce_events/juce_events.h>)
  if(PCH_GUI)
    list(APPEND headers <juce_graphics/juce_graphics.h> <juce_gui_basics/juce_gui_basics.h>)
  endif()
  if(PCH_TESTS)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  get_target_property(type ${target} TYPE)
  set(kind library)
  if(type STREQUAL "EXECUTABLE")
    set(kind program)
  endif()
  set(key LINKORA_PCH_${kind}_GUI${PCH_GUI}_TESTS${PCH_TESTS})
  get_property(owner GLOBAL PROPERTY ${key})
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${headers})
    set_property(GLOBAL PROPERTY ${key} ${target})
  endif()
endfunction()
