# Where an installed Quillmarsh keeps its files (GNUInstallDirs): the
# programs in bin/, the engine plug-ins in lib/quillmarsh/, everything else
# the program reads in share/quillmarsh/, the desktop's files (entry, MIME
# types, icons, AppStream data, manual pages) where the desktop looks.
# The build keeps the same files beside the program in bin/. Each kind of
# file has one function here; a new resource folder or plug-in calls it and
# is then both copied into the build and installed.
include(GNUInstallDirs)
set(QM_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/quillmarsh)
# The plug-ins are the program's private files, not libraries for others:
# lib/quillmarsh whatever the prefix (no multiarch folder under /usr).
set(QM_INSTALL_PLUGINDIR lib/quillmarsh)
# The desktop's name of the program: desktop entry, icon and AppStream id.
set(QM_APP_ID com.brindlewick.Quillmarsh)

# The program finds these folders from its own (platform/System.cpp), so the
# relative paths are compiled in: no setting, no environment variable.
file(RELATIVE_PATH QM_BIN_TO_DATA /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${QM_INSTALL_DATADIR})
file(RELATIVE_PATH QM_BIN_TO_PLUGINS /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${QM_INSTALL_PLUGINDIR})
file(RELATIVE_PATH QM_BIN_TO_DESKTOP_ENTRY /prefix/${CMAKE_INSTALL_BINDIR}
  /prefix/${CMAKE_INSTALL_DATADIR}/applications/${QM_APP_ID}.desktop)

# Every resource copy of the build; the program depends on it, so building
# the program alone puts its files beside it.
add_custom_target(qm_resources)
# Everything the install rules install, and nothing else of the build (the
# generators, the libraries not yet in the program): what the package needs.
add_custom_target(qm_installed)
add_dependencies(qm_installed qm_resources)

# qm_install_program(TARGET)
# A program for the user's PATH.
function(qm_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  add_dependencies(qm_installed ${target})
endfunction()

# qm_engine_plugin(TARGET [SUBFOLDER DIR])
# An engine plug-in "<TARGET>.qme": built into the program folder (or its
# SUBFOLDER, where the engine list does not look) and installed into
# lib/quillmarsh/ (or its SUBFOLDER).
function(qm_engine_plugin target)
  cmake_parse_arguments(ARG "" "SUBFOLDER" "" ${ARGN})
  set(sub "")
  if(ARG_SUBFOLDER)
    set(sub /${ARG_SUBFOLDER})
  endif()
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".qme" CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin${sub})
  install(TARGETS ${target} LIBRARY DESTINATION ${QM_INSTALL_PLUGINDIR}${sub})
  add_dependencies(qm_installed ${target})
endfunction()

# qm_resource(NAME [DESTINATION FOLDER] (DIRECTORY DIR | FILES FILE...))
# Files the program reads: copied beside the program in the build
# (bin/FOLDER, by the target qm_NAME) and installed to share/quillmarsh/FOLDER.
# DIRECTORY takes a whole folder's contents; without DESTINATION the files
# go into the program folder itself.
function(qm_resource name)
  cmake_parse_arguments(ARG "" "DESTINATION;DIRECTORY" "FILES" ${ARGN})
  set(build_dir ${CMAKE_BINARY_DIR}/bin)
  set(install_dir ${QM_INSTALL_DATADIR})
  if(ARG_DESTINATION)
    string(APPEND build_dir /${ARG_DESTINATION})
    string(APPEND install_dir /${ARG_DESTINATION})
  endif()
  if(ARG_DIRECTORY)
    add_custom_target(qm_${name} ALL
      COMMAND ${CMAKE_COMMAND} -E copy_directory ${ARG_DIRECTORY} ${build_dir}
      COMMENT "Copying ${name} beside the program")
    install(DIRECTORY ${ARG_DIRECTORY}/ DESTINATION ${install_dir})
  else()
    add_custom_target(qm_${name} ALL
      COMMAND ${CMAKE_COMMAND} -E make_directory ${build_dir}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ARG_FILES} ${build_dir}
      COMMENT "Copying ${name} beside the program")
    install(FILES ${ARG_FILES} DESTINATION ${install_dir})
  endif()
  add_dependencies(qm_resources qm_${name})
endfunction()
