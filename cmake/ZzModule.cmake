# zz_add_module(<name> [DEPENDS <module>...])
#
# Every module folder src/<name> holds two libraries: <name>_core (QtCore and
# QtSql only: data modules, record rules, SQL, file formats) from core/, and
# <name>_ui (windows) from ui/. Sources are collected from the folders so that
# adding a file never means editing a list by hand.
function(zz_add_module name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  set(dir "${CMAKE_SOURCE_DIR}/src/${name}")

  file(GLOB core_sources CONFIGURE_DEPENDS "${dir}/core/*.cpp" "${dir}/core/*.h")
  if(NOT core_sources)
    set(core_sources "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  add_library(${name}_core STATIC ${core_sources})
  target_include_directories(${name}_core PUBLIC "${dir}/core")
  target_link_libraries(${name}_core PUBLIC Qt6::Core Qt6::Sql)
  foreach(dep IN LISTS ARG_DEPENDS)
    target_link_libraries(${name}_core PUBLIC ${dep}_core)
  endforeach()

  # The core/UI wall: every object of the core library links without QtGui,
  # QtWidgets or any _ui library (target check_layers).
  add_executable(${name}_core_alone EXCLUDE_FROM_ALL "${CMAKE_SOURCE_DIR}/cmake/core_alone.cpp")
  target_link_libraries(${name}_core_alone PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_core>")
  foreach(dep IN LISTS ARG_DEPENDS)
    target_link_libraries(${name}_core_alone PRIVATE ${dep}_core)
  endforeach()
  if(TARGET check_layers)
    add_dependencies(check_layers ${name}_core_alone)
  endif()

  file(GLOB ui_sources CONFIGURE_DEPENDS "${dir}/ui/*.cpp" "${dir}/ui/*.h")
  if(NOT ui_sources)
    set(ui_sources "${CMAKE_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  add_library(${name}_ui STATIC ${ui_sources})
  target_include_directories(${name}_ui PUBLIC "${dir}/ui")
  target_link_libraries(${name}_ui PUBLIC ${name}_core Qt6::Widgets Qt6::PrintSupport Qt6::Charts)
  foreach(dep IN LISTS ARG_DEPENDS)
    target_link_libraries(${name}_ui PUBLIC ${dep}_ui)
  endforeach()
endfunction()
