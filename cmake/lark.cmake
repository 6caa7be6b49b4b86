# lark_library(<name> [WIDGETS] SOURCES ... DEPENDS ...)
# One library target per source folder; the folder's parent ("src") is the
# include root, so code includes "core/Money.h", "database/Schema.h", ...
function(lark_library name)
  cmake_parse_arguments(L "WIDGETS;SHARED" "" "SOURCES;DEPENDS" ${ARGN})
  if(L_SHARED)
    add_library(${name} SHARED ${L_SOURCES})
  else()
    add_library(${name} STATIC ${L_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${L_DEPENDS})
  if(L_WIDGETS)
    target_link_libraries(${name} PUBLIC Qt6::Widgets)
  endif()
endfunction()

# lark_test(<name> SOURCES ... DEPENDS ...)
# A Qt Test program registered with CTest; windows run on the offscreen platform,
# and secrets the suite keeps go to a file, never to the desktop keyring of the
# developer who runs the tests.
function(lark_test name)
  cmake_parse_arguments(T "" "" "SOURCES;DEPENDS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${T_DEPENDS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE LARK_SOURCE_TREE="${PROJECT_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LARK_SECRETS_BACKEND=file"
    TIMEOUT 600)
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
