# JUCE's modules are interface libraries that compile their sources into every target
# that links them. We compile them once, into two static libraries that the program, its
# libraries and the tests link: linkora_juce_base (core, events, data structures, graphics)
# for every layer, and linkora_juce, the windowing modules on top of it, for the code that
# makes windows. A tree that builds only the lower layers (the sanitizer and fuzz trees)
# never compiles the windowing modules, the largest of JUCE.
add_library(linkora_juce_base STATIC)
target_link_libraries(linkora_juce_base
  PRIVATE
    juce::juce_core juce::juce_events juce::juce_data_structures juce::juce_graphics
  PUBLIC
    # Debian's JUCE decodes images with the system's libpng and libjpeg.
    juce::pkgconfig_JUCE_IMG_LINUX_DEPS
    juce::juce_recommended_config_flags
    juce::juce_recommended_lto_flags)
target_compile_definitions(linkora_juce_base
  PUBLIC
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_STANDALONE_APPLICATION=1
    JUCE_MODAL_LOOPS_PERMITTED=1
    # An exception escaping a message callback reaches LinkoraApp::unhandledException
    # (logged) instead of ending the process.
    JUCE_CATCH_UNHANDLED_EXCEPTIONS=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_CHECK_MEMORY_LEAKS=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    # Every target is compiled as if the windowing modules were there, whether it links them
    # or not: one set of settings for all (the shared precompiled headers need that), and on
    # Linux no code of the modules below them depends on it.
    JUCE_MODULE_AVAILABLE_juce_gui_basics=1
    JUCE_MODULE_AVAILABLE_juce_gui_extra=1)
# Consumers need the module headers and the settings the modules were compiled with.
target_include_directories(linkora_juce_base SYSTEM INTERFACE
  $<TARGET_PROPERTY:linkora_juce_base,INCLUDE_DIRECTORIES>)
target_compile_definitions(linkora_juce_base INTERFACE
  $<TARGET_PROPERTY:linkora_juce_base,COMPILE_DEFINITIONS>)
set_target_properties(linkora_juce_base PROPERTIES POSITION_INDEPENDENT_CODE ON)

# The windowing modules' own sources only, with the base's settings: linking their interface
# libraries would compile the modules below them a second time.
add_library(linkora_juce STATIC)
foreach(module juce_gui_basics juce_gui_extra)
  get_target_property(sources juce::${module} INTERFACE_JUCE_MODULE_SOURCES)
  target_sources(linkora_juce PRIVATE ${sources})
endforeach()
target_link_libraries(linkora_juce PUBLIC linkora_juce_base)
set_target_properties(linkora_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
# JUCE's recommended Debug flags (-g -O0) come after our own and would turn the sanitizer
# trees' line tables (CMakeLists.txt) back into full debug information: they keep the -O0.
if(LINKORA_SANITIZE)
  set_property(TARGET juce_recommended_config_flags PROPERTY INTERFACE_COMPILE_OPTIONS $<$<CONFIG:Debug>:-O0>)
endif()
