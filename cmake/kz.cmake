# One helper per kind of target.

set(KZ_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(NOT WIN32)
  option(KZ_SANITIZE "Build native engines and tests with ASan and UBSan" ON)
  if(KZ_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  endif()
  # The native build is the fuzz build too: the engines carry libFuzzer's coverage, so that a
  # fuzzer is guided by the code it tests and not only by its harness. The sanitizers' run-time
  # answers the coverage calls in the programs that do not link libFuzzer.
  if(KZ_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(KZ_FUZZ_COVERAGE -fsanitize=fuzzer-no-link)
  endif()
endif()

# The shared test files (Palm databases, the picture suites) beside the clone, or beside the
# folder of worktrees; empty when they are absent.
set(KZ_SHARED_TESTDATA "")
foreach(up .. ../..)
  if(NOT KZ_SHARED_TESTDATA AND IS_DIRECTORY ${CMAKE_SOURCE_DIR}/${up}/shared/testdata)
    get_filename_component(KZ_SHARED_TESTDATA ${CMAKE_SOURCE_DIR}/${up}/shared/testdata ABSOLUTE)
  endif()
endforeach()

# Static runtime so the module and the programs import Windows system DLLs only.
if(WIN32)
  add_link_options(-static -static-libgcc -static-libstdc++)
  add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601 WINVER=0x0601)
endif()

set(KZ_WINE_EXEC ${CMAKE_SOURCE_DIR}/tools/wine-exec)

# A plain library that includes no Windows header in its interface; built by both builds.
function(kz_engine name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KZ_WARNINGS} ${KZ_FUZZ_COVERAGE})
endfunction()

# Every subfolder of the current folder that has a CMakeLists.txt, in name order.
function(kz_add_subfolders)
  file(GLOB parts LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(part IN LISTS parts)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${part}/CMakeLists.txt)
      add_subdirectory(${part})
    endif()
  endforeach()
endfunction()

# The component of the folder being read: kz_<subsystem>, after the first folder of
# its path (shell/window belongs to kz_shell, storage/files to kz_storage).
function(kz_component_of_folder result)
  file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" subsystem "${relative}")
  set(${result} kz_${subsystem} PARENT_SCOPE)
endfunction()

# kz_component(NAME [SOURCES...] [LINK libraries...])
# One static library per subsystem (cross build only). The module links every
# object of it; a test program links it too and takes only what it uses, so no
# production file is compiled twice.
function(kz_component name)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(C "" "" "LINK" ${ARGN})
  if(NOT TARGET ${name})
    add_library(${name} STATIC)
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${KZ_GENERATED_DIR})
    target_compile_options(${name} PRIVATE ${KZ_WARNINGS})
    target_link_libraries(${name} PUBLIC kz_module_core kz_guids user32 gdi32 advapi32 ole32 oleaut32 uuid)
    add_dependencies(${name} kz_typelib)
    target_link_libraries(kzcore PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
    # A component that another one links reaches the module a second time without the
    # feature; the module takes every component whole all the same.
    set_property(TARGET kzcore APPEND PROPERTY LINK_LIBRARY_OVERRIDE_${name} WHOLE_ARCHIVE)
  endif()
  if(C_UNPARSED_ARGUMENTS)
    target_sources(${name} PRIVATE ${C_UNPARSED_ARGUMENTS})
  endif()
  if(C_LINK)
    target_link_libraries(${name} PUBLIC ${C_LINK})
  endif()
endfunction()

# kz_module_sources(SOURCES...): sources of the module, added to the component of
# the subsystem this folder belongs to (cross build only).
function(kz_module_sources)
  kz_component_of_folder(component)
  kz_component(${component} ${ARGN})
endfunction()

# kz_module_link(LIBRARIES...): engines the folder's component (and so the module) links.
function(kz_module_link)
  kz_component_of_folder(component)
  kz_component(${component} LINK ${ARGN})
endfunction()

function(kz_gtest)
  if(NOT TARGET gtest)
    set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  endif()
endfunction()

# kz_test(NAME SOURCES... [LIBS ...] [TIMEOUT s] [WRAPPER script] [DESKTOP] [REGISTRY])
# A GoogleTest program of the cross build, run by ctest through the Wine wrapper (and
# through WRAPPER around that, a script that prepares what the program finds outside Wine).
# DESKTOP marks a program that depends on window activation or focus: it runs on a
# desktop of its own (KZ_DESKTOP: a display, a wineserver and a prefix of its own), since
# any other program that shows a window on a shared one takes the activation from it, and
# with it the keyboard and any open menu. REGISTRY marks a program that changes the
# registry, which every program of the Wine prefix shares: those run one at a time.
function(kz_test name)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(T "DESKTOP;REGISTRY" "TIMEOUT;WRAPPER" "LIBS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${KZ_GENERATED_DIR})
  target_compile_options(${name} PRIVATE ${KZ_WARNINGS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gtest kz_test_main)
  add_dependencies(${name} kzcore)
  add_test(NAME ${name} COMMAND ${T_WRAPPER} ${KZ_WINE_EXEC} --timeout ${T_TIMEOUT} $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "KZ_BUILD_DIR=${CMAKE_BINARY_DIR};KZ_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  if(T_DESKTOP)
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "KZ_DESKTOP=${name}")
  endif()
  if(T_REGISTRY)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK registry)
  endif()
endfunction()

# kz_native_test(NAME SOURCES... [LIBS ...]): a GoogleTest program of the native build.
function(kz_native_test name)
  if(WIN32)
    return()
  endif()
  cmake_parse_arguments(T "" "" "LIBS" ${ARGN})
  add_executable(${name} ${T_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE ${KZ_WARNINGS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} gtest gtest_main)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "KZ_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

# kz_fuzz(NAME SOURCES... [LIBS ...] [SECONDS s] [CORPUS dirs...]): a fuzz target of the native build.
# With clang it links libFuzzer and ctest runs it for a bounded time; with g++ the same
# entry point runs through a small driver over the seed corpus only.
function(kz_fuzz name)
  if(WIN32)
    return()
  endif()
  cmake_parse_arguments(F "" "SECONDS" "LIBS;CORPUS" ${ARGN})
  if(NOT F_SECONDS)
    set(F_SECONDS 20)
  endif()
  # libFuzzer adds what it finds to the first folder: that one is the build tree's,
  # so seed folders (the project's own, or read-only ones from outside) stay as they are.
  # Seed folders from outside the project may be absent (a user's fresh clone).
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}.corpus)
  file(MAKE_DIRECTORY ${work})
  set(corpus ${work})
  foreach(dir IN LISTS F_CORPUS)
    if(EXISTS ${dir})
      list(APPEND corpus ${dir})
    endif()
  endforeach()
  add_executable(${name} ${F_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_test(NAME ${name} COMMAND ${name} -max_total_time=${F_SECONDS} -rss_limit_mb=2048 ${corpus})
    # The folders of a long run (./kz fuzz), one a line.
    string(REPLACE ";" "\n" lines "${corpus}")
    file(WRITE ${CMAKE_BINARY_DIR}/fuzz/${name}.corpus "${lines}\n")
  else()
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests/fuzz_driver.cpp)
    add_test(NAME ${name} COMMAND ${name} ${corpus})
  endif()
endfunction()

# kz_bench(NAME SOURCES... [LIBS ...]): a benchmark program of the cross build, not run by ctest.
function(kz_bench name)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(B "" "" "LIBS" ${ARGN})
  add_executable(${name} ${B_UNPARSED_ARGUMENTS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${KZ_GENERATED_DIR})
  target_link_libraries(${name} PRIVATE ${B_LIBS})
endfunction()

# kz_embed_type_library(TARGET RC TLB): compiles the resource script RC, which embeds the
# type library TLB, into TARGET, and compiles it again whenever the library changes.
function(kz_embed_type_library target rc tlb)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} TARGET_DIRECTORY ${target} PROPERTIES OBJECT_DEPENDS ${tlb})
endfunction()
