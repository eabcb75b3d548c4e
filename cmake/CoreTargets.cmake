# Core libraries (foundation, platform, feed/core, analysis/core, charts,
# views, sim) build without Qt Widgets, and the build enforces it.
#
# Not linking Qt6::Widgets keeps <QWidget> off a core target's include path,
# but <QtWidgets/QWidget> would still resolve through Qt's common include
# root, and a missing file is a poor message. So a core target searches first
# a folder of stand-ins: one for every QtWidgets header, under its own name
# and under QtWidgets/, each stopping the compile with a message that names
# the header. The stand-in for QtWidgets/qtwidgetsglobal.h, which every
# widgets header includes, also stops any other way into the real folder.
# The folder comes first because -I folders are searched before the -isystem
# folders of imported targets such as Qt's.

set(VXAP_NO_WIDGETS_DIR ${CMAKE_BINARY_DIR}/no-widgets)

function(vxap_write_widget_stand_ins)
  get_target_property(qt_dirs Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
  set(widgets_dir "")
  foreach(dir IN LISTS qt_dirs)
    if(dir MATCHES "/QtWidgets$")
      set(widgets_dir ${dir})
    endif()
  endforeach()
  if(NOT IS_DIRECTORY "${widgets_dir}")
    message(FATAL_ERROR "QtWidgets include folder not found in ${qt_dirs}")
  endif()
  get_filename_component(qt_root ${widgets_dir} DIRECTORY)

  file(GLOB headers LIST_DIRECTORIES false RELATIVE ${widgets_dir} ${widgets_dir}/*)
  list(APPEND headers qtwidgetsglobal.h)
  list(REMOVE_DUPLICATES headers)
  foreach(header IN LISTS headers)
    set(text "#error \"${header} is a Qt Widgets header: core libraries (foundation, platform, feed/core, \
analysis/core, charts, views, sim) build without widgets\"\n")
    file(CONFIGURE OUTPUT ${VXAP_NO_WIDGETS_DIR}/QtWidgets/${header} CONTENT "${text}")
    # A few lower-case names (qaction.h, qshortcut.h, ...) also exist in
    # QtGui, which core targets may use: no stand-in for the bare name.
    set(shared FALSE)
    foreach(module QtCore QtGui QtNetwork)
      if(EXISTS ${qt_root}/${module}/${header})
        set(shared TRUE)
      endif()
    endforeach()
    if(NOT shared)
      file(CONFIGURE OUTPUT ${VXAP_NO_WIDGETS_DIR}/${header} CONTENT "${text}")
    endif()
  endforeach()
endfunction()

vxap_write_widget_stand_ins()

# Marks a target as core: QtWidgets headers fail its compile, and the tests
# that link only core targets are checked for Widgets in their link closure.
function(vxap_core_target target)
  target_include_directories(${target} BEFORE PRIVATE ${VXAP_NO_WIDGETS_DIR})
  set_property(GLOBAL APPEND PROPERTY VXAP_CORE_TARGETS ${target})
endfunction()
