# Qt's headers are most of what one of our sources costs to compile (about
# two thirds). The common ones, and the standard headers most sources use,
# are compiled once per library into a precompiled header that each of its
# sources loads (korva_precompile_qt), and once for all tests.
set(KORVA_COMMON_HEADERS
  <QString> <QStringList> <QList> <QByteArray> <QObject> <QHash> <QDateTime>
  <QFile> <QDir> <QFileInfo> <QVariant> <QTimer> <QImage> <QPainter> <QWidget>
  <QApplication> <functional> <optional> <vector> <memory> <algorithm>)

function(korva_precompile_qt target)
  if(target STREQUAL "korva_platform")
    target_precompile_headers(${target} PRIVATE ${KORVA_COMMON_HEADERS})
  else()
    target_precompile_headers(${target} REUSE_FROM korva_platform)
  endif()
endfunction()

# korva_subsystem_library(<target> [LIBS ...])
# A static library of every .cpp directly in the calling folder (main.cpp
# excepted: that is an executable's). Subsystems may call each other the way
# the program's windows do; static libraries may name each other in cycles.
function(korva_subsystem_library target)
  cmake_parse_arguments(L "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
  file(GLOB cpp CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER cpp EXCLUDE REGEX "/main\\.cpp$")
  if(NOT cpp)
    return()
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC korva_platform ${L_LIBS})
  korva_precompile_qt(${target})
endfunction()
