# The review pictures with each language's real texts: one test per translation, named
# <prefix>_<lang> (lang as in the .qm name, e.g. zh_Hant), labelled qml, run offscreen with the Basic
# style and the language tag (zh-Hant) in TIVOLAN_RENDER_LANG. In COMMAND and ENVIRONMENT, @QM@
# stands for the language's .qm file and @LANG@ for its name.
#   tivolan_add_language_renders(<prefix> COMMAND <exe> [args...] [ENVIRONMENT <VAR=value>...] [TIMEOUT <s>])
function(tivolan_add_language_renders prefix)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "TIMEOUT" "COMMAND;ENVIRONMENT")
  get_property(qm_files GLOBAL PROPERTY TIVOLAN_QM_FILES)
  foreach(qm IN LISTS qm_files)
    get_filename_component(name ${qm} NAME_WE)
    string(REPLACE "tivolan_" "" lang ${name})
    string(REPLACE "_" "-" tag ${lang})
    set(command)
    foreach(part IN LISTS ARG_COMMAND)
      string(REPLACE "@QM@" "${qm}" part "${part}")
      list(APPEND command "${part}")
    endforeach()
    set(environment "QT_QPA_PLATFORM=offscreen" "QT_QUICK_CONTROLS_STYLE=Basic" "TIVOLAN_RENDER_LANG=${tag}")
    foreach(entry IN LISTS ARG_ENVIRONMENT)
      string(REPLACE "@QM@" "${qm}" entry "${entry}")
      string(REPLACE "@LANG@" "${lang}" entry "${entry}")
      list(APPEND environment "${entry}")
    endforeach()
    add_test(NAME ${prefix}_${lang} COMMAND ${command})
    set_tests_properties(${prefix}_${lang} PROPERTIES LABELS qml ENVIRONMENT "${environment}")
    if(ARG_TIMEOUT)
      set_tests_properties(${prefix}_${lang} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
    endif()
  endforeach()
endfunction()

# An area's Qt Quick test program `target` from SOURCES (a main of TIVOLAN_QUICK_TEST_MAIN, or one
# with a setup of its own) and the tst_*.qml files of this folder, with the quick-test libraries,
# LIBRARIES and the shared setup of tests/support. Review pictures go to png/ under this build
# folder (the PNG_DIR definition) or where a run's PNG_DIR variable says. Its plain run is a
# qml-labelled test of the same name with RUN_ARGS, offscreen with the Basic style and ENVIRONMENT,
# unless NO_PLAIN_RUN (the per-language runs cover it).
#   tivolan_add_quick_test(<target> SOURCES <file>... LIBRARIES <library>... [RUN_ARGS <arg>...]
#                          [ENVIRONMENT <VAR=value>...] [TIMEOUT <s>] [NO_PLAIN_RUN])
function(tivolan_add_quick_test target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "NO_PLAIN_RUN" "TIMEOUT" "SOURCES;LIBRARIES;RUN_ARGS;ENVIRONMENT")
  add_executable(${target} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/PngDirectorySetup.h)
  target_link_libraries(${target} PRIVATE Qt6::QuickTest Qt6::Quick Qt6::Qml tivolan_design tivolan_controls test_support
    ${ARG_LIBRARIES})
  target_compile_definitions(${target} PRIVATE QUICK_TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    PNG_DIR="${CMAKE_CURRENT_BINARY_DIR}/png")
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  tivolan_target_defaults(${target})
  if(ARG_NO_PLAIN_RUN)
    return()
  endif()
  add_test(NAME ${target} COMMAND ${target} ${ARG_RUN_ARGS})
  set(environment "QT_QPA_PLATFORM=offscreen" "QT_QUICK_CONTROLS_STYLE=Basic" ${ARG_ENVIRONMENT})
  set_tests_properties(${target} PROPERTIES LABELS qml ENVIRONMENT "${environment}")
  if(ARG_TIMEOUT)
    set_tests_properties(${target} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  endif()
endfunction()
