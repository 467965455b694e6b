# JUCE's modules are interface libraries that compile their sources into every target
# that links them. We compile them once, into one static library, and let the program,
# its libraries and the tests link that.
add_library(linkora_juce STATIC)
target_link_libraries(linkora_juce
  PRIVATE
    juce::juce_core juce::juce_events juce::juce_data_structures
    juce::juce_graphics juce::juce_gui_basics juce::juce_gui_extra
  PUBLIC
    # Debian's JUCE decodes images with the system's libpng and libjpeg.
    juce::pkgconfig_JUCE_IMG_LINUX_DEPS
    juce::juce_recommended_config_flags
    juce::juce_recommended_lto_flags)
target_compile_definitions(linkora_juce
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
    JUCE_STRICT_REFCOUNTEDPOINTER=1)
# Consumers need the module headers and the settings the modules were compiled with.
target_include_directories(linkora_juce SYSTEM INTERFACE
  $<TARGET_PROPERTY:linkora_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(linkora_juce INTERFACE
  $<TARGET_PROPERTY:linkora_juce,COMPILE_DEFINITIONS>)
set_target_properties(linkora_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
# JUCE's recommended Debug flags (-g -O0) come after our own and would turn the sanitizer
# trees' line tables (CMakeLists.txt) back into full debug information: they keep the -O0.
if(LINKORA_SANITIZE)
  set_property(TARGET juce_recommended_config_flags PROPERTY INTERFACE_COMPILE_OPTIONS $<$<CONFIG:Debug>:-O0>)
endif()
