# Build speed only: nothing here changes what is compiled.
#
# ccache, where installed (tools/install-deps.sh installs it), unless a launcher was chosen
# on the command line. The precompiled headers are included with -include, which ccache
# caches only with the sloppiness below: without it every source using them is compiled
# anew. Depend mode takes the headers from the compiler's own dependency file instead of
# running the preprocessor first, so a miss (every compile of a fresh machine) costs next
# to nothing more than the compile. Paths inside the source tree are hashed relative to it
# and the build folder's own path not at all, so a clone in another folder (a CI checkout)
# finds what an earlier clone compiled; the debug information then names the folder of the
# compile that filled the cache. CCACHE_DISABLE=1 still turns it off for one run.
find_program(LINKORA_CCACHE ccache)
if(LINKORA_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
  set(launcher ${CMAKE_COMMAND} -E env
      "CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime"
      CCACHE_DEPEND=true
      "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}"
      CCACHE_NOHASHDIR=true
      ${LINKORA_CCACHE})
  set(CMAKE_C_COMPILER_LAUNCHER ${launcher})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${launcher})
endif()

# Every test program links the whole static JUCE library with its debug information, so
# linking is a large share of a build: the fastest linker installed does it (mold, then
# lld, then gold; the default one otherwise). LINKORA_LINKER overrides the choice.
set(LINKORA_LINKER "" CACHE STRING "Linker for -fuse-ld= (empty: the fastest one installed)")
if(NOT LINKORA_LINKER)
  foreach(candidate mold lld gold)
    find_program(LINKORA_LD_${candidate} NAMES ld.${candidate})
    if(LINKORA_LD_${candidate})
      include(CheckLinkerFlag)
      check_linker_flag(CXX "-fuse-ld=${candidate}" LINKORA_LINKER_WORKS_${candidate})
      if(LINKORA_LINKER_WORKS_${candidate})
        set(LINKORA_LINKER ${candidate})
        break()
      endif()
    endif()
  endforeach()
endif()
if(LINKORA_LINKER)
  add_link_options(-fuse-ld=${LINKORA_LINKER})
endif()
