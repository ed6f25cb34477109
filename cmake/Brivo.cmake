# Shared helpers: every folder is one library whose sources are found by glob,
# so adding a file pair needs no CMake edit.

# Most of a cold build is spent parsing the same standard, JSON, Qt and test headers
# in every file; each target parses them once into a precompiled header instead.
option(BRIVO_PCH "Precompile the common library headers of each target" ON)
set(BRIVO_PCH_STD <algorithm> <any> <array> <chrono> <cmath> <cstdint> <filesystem> <functional>
    <map> <memory> <optional> <ranges> <set> <sstream> <string> <string_view> <unordered_map>
    <utility> <variant> <vector>)
set(BRIVO_PCH_JSON <nlohmann/json.hpp>)
set(BRIVO_PCH_QT_CORE <QByteArray> <QDateTime> <QDir> <QFile> <QList> <QObject> <QPointer>
    <QString> <QStringList> <QTimer> <QUrl> <QVariant>)
set(BRIVO_PCH_QT_GUI <QColor> <QFont> <QFontMetricsF> <QIcon> <QImage> <QPainter> <QPainterPath>
    <QPixmap> <QTransform>)
set(BRIVO_PCH_QT_WIDGETS <QApplication> <QFrame> <QHBoxLayout> <QLabel> <QVBoxLayout> <QWidget>)
set(BRIVO_PCH_GTEST <gtest/gtest.h>)
set(BRIVO_PCH_QT_TEST <QTest>)

# The same headers and templates are compiled once per batch of neighbouring files
# rather than once per file. The batches keep the files' order, so tests register in the
# same order as when each file is compiled alone.
option(BRIVO_UNITY "Compile the files of each library and test program in batches" ON)
set(BRIVO_UNITY_BATCH 8 CACHE STRING "Files per batch when BRIVO_UNITY is on")

# brivo_alone(<file>...)
# Compiles the files (relative to the calling folder) on their own, outside the batches:
# their file-local names would clash with a neighbour's, say. Files with compile
# options or definitions of their own are always compiled alone.
function(brivo_alone)
  foreach(file ${ARGN})
    set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/${file} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endforeach()
endfunction()

# Batches the target's files once its folder has set their properties.
function(brivo_batch target)
  if(BRIVO_UNITY)
    cmake_language(EVAL CODE "cmake_language(DEFER CALL _brivo_batch [[${target}]])")
  endif()
endfunction()
function(_brivo_batch target)
  get_target_property(sources ${target} SOURCES)
  set(result "")
  set(batch "")
  set(count 0)
  # The item after the last closes the last batch.
  foreach(src IN LISTS sources ITEMS ::end::)
    # Headers are listed for moc; they neither join nor close a batch.
    if(src MATCHES "\\.h$")
      list(APPEND result ${src})
      continue()
    endif()
    set(alone TRUE)
    string(FIND "${src}" "${CMAKE_CURRENT_SOURCE_DIR}/" at)
    if(src MATCHES "\\.cpp$" AND at EQUAL 0)
      set(alone FALSE)
      foreach(property SKIP_UNITY_BUILD_INCLUSION SKIP_PRECOMPILE_HEADERS GENERATED COMPILE_OPTIONS
                       COMPILE_DEFINITIONS COMPILE_FLAGS INCLUDE_DIRECTORIES)
        get_source_file_property(value ${src} ${property})
        if(value)
          set(alone TRUE)
        endif()
      endforeach()
    endif()
    if(NOT alone)
      list(APPEND batch ${src})
    endif()
    list(LENGTH batch size)
    if(size GREATER 0 AND (alone OR size EQUAL BRIVO_UNITY_BATCH))
      if(size EQUAL 1)
        list(APPEND result ${batch})
      else()
        set(content "// Generated: the files below compiled as one.\n")
        foreach(file IN LISTS batch)
          file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${file})
          string(APPEND content "#include \"${relative}\"\n")
        endforeach()
        # Written only when it changes, so a new configure run rebuilds nothing.
        set(batch_file ${CMAKE_CURRENT_BINARY_DIR}/batches/${target}-${count}.cpp)
        file(CONFIGURE OUTPUT ${batch_file} CONTENT "${content}" @ONLY)
        # Still listed, for moc and for editors, but compiled through the batch.
        set_source_files_properties(${batch} PROPERTIES HEADER_FILE_ONLY ON)
        list(APPEND result ${batch_file} ${batch})
        math(EXPR count "${count} + 1")
      endif()
      set(batch "")
    endif()
    if(alone AND NOT src STREQUAL "::end::")
      list(APPEND result ${src})
    endif()
  endforeach()
  set_property(TARGET ${target} PROPERTY SOURCES ${result})
endfunction()

# Every target a target links, directly or through others.
function(_brivo_linked target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(imported ${t} IMPORTED)
    get_target_property(type ${t} TYPE)
    if(imported OR type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(libs ${t} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(libs ${t} LINK_LIBRARIES)
    endif()
    foreach(lib IN LISTS libs)
      if(lib AND NOT lib MATCHES "^\\$<")
        list(APPEND queue ${lib})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# Precompiles the groups of headers above that the target can reach, once the
# whole tree is read and every library it links is known.
function(brivo_precompile target)
  if(BRIVO_PCH)
    # A deferred call reads its arguments when it runs; the name is fixed now.
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _brivo_precompile [[${target}]])")
  endif()
endfunction()
function(_brivo_precompile target)
  _brivo_linked(${target} linked)
  set(headers ${BRIVO_PCH_STD})
  foreach(pair "nlohmann_json::nlohmann_json|JSON" "Qt6::Core|QT_CORE" "Qt6::Gui|QT_GUI"
               "Qt6::Widgets|QT_WIDGETS" "GTest::gtest|GTEST" "Qt6::Test|QT_TEST")
    string(REPLACE "|" ";" pair "${pair}")
    list(GET pair 0 lib)
    list(GET pair 1 group)
    if(lib IN_LIST linked)
      list(APPEND headers ${BRIVO_PCH_${group}})
    endif()
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

function(brivo_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${BRIVO_WERROR}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${BRIVO_WERROR}>:-Werror>)
    # GCC 12 reports -Wrestrict inside libstdc++'s own string code at -O3 (a known false positive).
    # Its other access warnings have the same false positives in libstdc++ and Boost.Container;
    # they stay quiet inside system headers, but not in headers read from a precompiled one.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
      target_compile_options(${target} PRIVATE -Wno-restrict)
      if(BRIVO_PCH)
        target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread)
      endif()
    endif()
    # In a batch every file is an included one, and GCC takes a class that uses a type of
    # the file's anonymous namespace (a test fixture, say) for one defined in a header.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND BRIVO_UNITY)
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# brivo_library(<name> [EXCLUDE <subfolders>...] [LIBS <deps>...])
# Builds a static library from every .cpp below the calling folder, except
# those under a "generator" subfolder (build-time tools) or an excluded one
# (a nested library of its own).
function(brivo_library name)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/generator/")
  foreach(sub ${ARG_EXCLUDE})
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${sub}(/|$)")
  endforeach()
  add_library(${name} STATIC ${sources} ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  brivo_warnings(${name})
  brivo_precompile(${name})
  brivo_batch(${name})
endfunction()

# brivo_tests(<label> LIBS <deps>...)
# One GoogleTest program per folder; every test is labelled with the folder.
function(brivo_tests label)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # A build for one check compiles only the files it runs: BRIVO_TEST_FILES_<label> is a
  # regular expression for the paths below the folder, their helpers included.
  if(DEFINED BRIVO_TEST_FILES_${label})
    set(kept "")
    foreach(src IN LISTS sources)
      file(RELATIVE_PATH relative ${CMAKE_CURRENT_SOURCE_DIR} ${src})
      if(relative MATCHES "^(${BRIVO_TEST_FILES_${label}})")
        list(APPEND kept ${src})
      endif()
    endforeach()
    set(sources ${kept})
  endif()
  if(NOT sources)
    return()
  endif()
  set(target test_${label})
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${target} PRIVATE BRIVO_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  brivo_warnings(${target})
  brivo_precompile(${target})
  brivo_batch(${target})
  # Tests need no fuzzing coverage hooks, and clang 14 cannot emit them for some
  # coroutines ("Cannot represent a difference across sections").
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:Clang>:-fno-sanitize=fuzzer-no-link>)
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${label} ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    DISCOVERY_TIMEOUT 60)
endfunction()
