# Shared build helpers.

function(trelvo_add_tree root)
  file(GLOB_RECURSE lists RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${root}/CMakeLists.txt)
  list(SORT lists)
  foreach(list_file IN LISTS lists)
    get_filename_component(dir ${list_file} DIRECTORY)
    add_subdirectory(${dir})
  endforeach()
endfunction()

# Install-tree locations, relative to the install prefix. The prefix doubles as the stand-in root
# (TRELVO_STANDIN_ROOT), so the local domain's folders lie under <prefix>/Library.
set(TRELVO_INSTALL_STANDIN_LIBS "lib")
# The product's preference pane lies in the local domain, where a pane for all users is installed;
# it carries the configuration application beside its own executable, where the pane looks for it.
set(TRELVO_INSTALL_PREF_PANE "Library/PreferencePanes/Trelvo orbimenu.prefPane")
set(TRELVO_INSTALL_CONFIG_APP "${TRELVO_INSTALL_PREF_PANE}/Contents/MacOS/Trelvo orbimenu.app")
set(TRELVO_INSTALL_LAUNCHER_APP "${TRELVO_INSTALL_CONFIG_APP}/Contents/MacOS/Trelvo orbimenu Helper.app")
set(TRELVO_INSTALL_LAUNCHER "${TRELVO_INSTALL_LAUNCHER_APP}/Contents/MacOS")
set(TRELVO_INSTALL_HUDLET "${TRELVO_INSTALL_LAUNCHER_APP}/Contents/Frameworks/Hudlet.framework")
set(TRELVO_INSTALL_CLIENT "Library/Frameworks/TrelvoClient.framework")
set(TRELVO_INSTALL_DEVICE_HELPER_APP "Library/PreferencePanes/Trelvo.prefPane/Contents/Resources/TrelvoHelper.app")
set(TRELVO_INSTALL_PEERS "Applications/Stand-ins")
# The installed places scripts need, relative to an install tree's root, made from the variables.
file(WRITE ${CMAKE_BINARY_DIR}/install-paths.sh
"# Written by the configure step: places in an install tree, relative to its root.
config_app_rel='${TRELVO_INSTALL_CONFIG_APP}'
config_app_exe_rel='${TRELVO_INSTALL_CONFIG_APP}/Contents/MacOS/Trelvo orbimenu'
launcher_app_rel='${TRELVO_INSTALL_LAUNCHER_APP}'
launcher_exe_rel='${TRELVO_INSTALL_LAUNCHER}/Trelvo orbimenu Helper'
")
# The registration form, a stand-alone application.
set(TRELVO_INSTALL_REGISTRATION_APP "Applications/OSXRegAppKarvesta.app")
# The page-layout plug-in's bundle, in the "Plug-Ins" folder beside the host application.
set(TRELVO_INSTALL_PAGE_LAYOUT_PLUGIN "Applications/Adobe InDesign CS2/Plug-Ins/Trelvo/Trelvo InD 1.2.0.pln.framework")

# trelvo_install_core_resources(<dir>)
# The core's resources, one source tree, into a bundle's Resources folder: each process that
# loads the core takes them from its own bundle.
function(trelvo_install_core_resources dir)
  set(src ${CMAKE_SOURCE_DIR}/resources/orbimenu)
  install(DIRECTORY ${src}/skins ${src}/menus ${src}/menu-summary ${src}/English.lproj DESTINATION "${dir}")
  file(GLOB pictures ${src}/*.png ${src}/*.icns ${src}/*.nib)
  install(FILES ${pictures} "${src}/~settings" DESTINATION "${dir}")
  # The arrows of the lists' flat pop-up cells (the hot-key column), shared with the value window.
  install(FILES ${CMAKE_SOURCE_DIR}/resources/Hudlet/popupArrows_black.png
    ${CMAKE_SOURCE_DIR}/resources/Hudlet/popupArrows_white.png DESTINATION "${dir}")
endfunction()

# Shared objects must name every library they call, so a missing one fails the link rather than
# a later dlopen. Sanitizer runtimes are only present in the executable, hence the exception.
function(trelvo_no_undefined target)
  if(NOT TRELVO_SANITIZE AND NOT TRELVO_FUZZ)
    target_link_options(${target} PRIVATE "LINKER:--no-undefined")
  endif()
endfunction()

# trelvo_standin_library(<name> <sources...>)
# A platform service: a shared library (one copy of its state per process, whatever loads it) in
# the one stand-in library folder of the build and install trees. It exports its whole interface.
function(trelvo_standin_library name)
  add_library(${name} SHARED ${ARGN})
  set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${TRELVO_INSTALL_STANDIN_LIBS})
  trelvo_no_undefined(${name})
  trelvo_install(${name} DESTINATION ${TRELVO_INSTALL_STANDIN_LIBS})
endfunction()

# Stand-in libraries added as static archives would give each loader its own copy of the platform.
function(trelvo_check_standins root)
  file(GLOB_RECURSE lists RELATIVE ${CMAKE_SOURCE_DIR} CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${root}/CMakeLists.txt)
  foreach(list_file IN LISTS lists)
    get_filename_component(dir ${list_file} DIRECTORY)
    if(dir MATCHES "^${root}/peers(/|$)")
      continue()
    endif()
    get_property(targets DIRECTORY ${CMAKE_SOURCE_DIR}/${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "STATIC_LIBRARY")
        message(FATAL_ERROR "${dir}: stand-in library ${target} is static; declare it with "
                            "trelvo_standin_library(${target} <sources...>)")
      endif()
    endforeach()
  endforeach()
endfunction()

# trelvo_deliverable(<target> [DESTINATION <dir>] [C <names...>] [CXX <patterns...>])
# A shared library the system delivers: it exports only the C names and C++ patterns given (its
# public interface) and keeps everything else private, the framework units it carries included,
# so that two deliverables in one process never bind to each other's copies. It joins the
# loadability check and, given a DESTINATION, the install tree.
function(trelvo_deliverable target)
  cmake_parse_arguments(D "" "DESTINATION" "C;CXX" ${ARGN})
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${target}.exports")
  set(text "{\n")
  if(D_C OR D_CXX)
    string(APPEND text "  global:\n")
  endif()
  foreach(name IN LISTS D_C)
    string(APPEND text "    ${name};\n")
  endforeach()
  if(D_CXX)
    string(APPEND text "    extern \"C++\" {\n")
    foreach(pattern IN LISTS D_CXX)
      # Unquoted, so the pattern is a wildcard; "?" stands for the space in the special names.
      foreach(prefix "" "typeinfo?for?" "typeinfo?name?for?" "vtable?for?" "VTT?for?" "non-virtual?thunk?to?"
                     "virtual?thunk?to?")
        string(APPEND text "      ${prefix}${pattern};\n")
      endforeach()
    endforeach()
    string(APPEND text "    };\n")
  endif()
  string(APPEND text "  local: *;\n};\n")
  file(GENERATE OUTPUT ${script} CONTENT "${text}")
  target_link_options(${target} PRIVATE "LINKER:--version-script=${script}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
  trelvo_no_undefined(${target})
  set_property(GLOBAL APPEND PROPERTY TRELVO_DELIVERABLES ${target})
  if(D_DESTINATION)
    trelvo_install(${target} DESTINATION "${D_DESTINATION}")
  endif()
endfunction()

# trelvo_install(<target> DESTINATION <dir>)
# Puts a library or program into the install tree. Its RPATH there is worked out once every target
# exists: the stand-in library folder and the folder of each installed library it links, all
# relative to $ORIGIN, so the tree runs from wherever it is copied.
function(trelvo_install target)
  cmake_parse_arguments(I "" "DESTINATION" "" ${ARGN})
  set_target_properties(${target} PROPERTIES TRELVO_INSTALL_DIR "${I_DESTINATION}")
  set_property(GLOBAL APPEND PROPERTY TRELVO_INSTALLED ${target})
endfunction()

function(trelvo_relative_rpath out from to)
  file(RELATIVE_PATH rel "/prefix/${from}" "/prefix/${to}")
  if(rel STREQUAL "")
    set(${out} "$ORIGIN" PARENT_SCOPE)
  else()
    set(${out} "$ORIGIN/${rel}" PARENT_SCOPE)
  endif()
endfunction()

# The install folders of the installed libraries a target links, also through static and interface
# libraries in between.
function(trelvo_linked_install_dirs out target)
  set(dirs)
  set(pending ${target})
  set(seen)
  while(pending)
    list(POP_FRONT pending current)
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    set(linked)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(linked ${current} LINK_LIBRARIES)
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    foreach(lib IN LISTS linked interface)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
      if(NOT TARGET ${lib})
        continue()
      endif()
      get_target_property(lib_dir ${lib} TRELVO_INSTALL_DIR)
      get_target_property(lib_type ${lib} TYPE)
      if(lib_dir)
        list(APPEND dirs "${lib_dir}")
      elseif(lib_type MATCHES "^(STATIC|OBJECT|INTERFACE)_LIBRARY$")
        list(APPEND pending ${lib})
      endif()
    endforeach()
  endwhile()
  list(REMOVE_DUPLICATES dirs)
  set(${out} "${dirs}" PARENT_SCOPE)
endfunction()

function(trelvo_finish_install)
  get_property(installed GLOBAL PROPERTY TRELVO_INSTALLED)
  # What the install tree holds and nothing else (`scripts/build --install-only`).
  add_custom_target(trelvo_installed)
  add_dependencies(trelvo_installed ${installed})
  foreach(target IN LISTS installed)
    get_target_property(dir ${target} TRELVO_INSTALL_DIR)
    trelvo_relative_rpath(rpath "${dir}" "${TRELVO_INSTALL_STANDIN_LIBS}")
    set(rpaths "${rpath}")
    trelvo_linked_install_dirs(lib_dirs ${target})
    foreach(lib_dir IN LISTS lib_dirs)
      if(NOT lib_dir STREQUAL TRELVO_INSTALL_STANDIN_LIBS)
        trelvo_relative_rpath(rpath "${dir}" "${lib_dir}")
        list(APPEND rpaths "${rpath}")
      endif()
    endforeach()
    list(REMOVE_DUPLICATES rpaths)
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "${rpaths}")
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      install(TARGETS ${target} RUNTIME DESTINATION "${dir}")
    else()
      install(TARGETS ${target} LIBRARY DESTINATION "${dir}")
    endif()
  endforeach()
endfunction()

# Test programs run through this launcher: each in a network namespace of its own where the system
# allows it, so runs side by side never meet on the fixed ports, and with a stack dump of a hung test
# before CTest's time-out.
set(TRELVO_TEST_LAUNCHER ${CMAKE_SOURCE_DIR}/cmake/private-network)
execute_process(COMMAND ${TRELVO_TEST_LAUNCHER} --probe RESULT_VARIABLE probe OUTPUT_QUIET ERROR_QUIET)
if(probe EQUAL 0)
  set(TRELVO_PRIVATE_NETWORK ON)
else()
  set(TRELVO_PRIVATE_NETWORK OFF)
  message(STATUS "No private network namespaces here: tests binding a fixed port take its lock")
endif()

# The locks named "port<number>" a test needs only when it shares the machine's network.
function(trelvo_port_locks out)
  set(locks ${ARGN})
  if(TRELVO_PRIVATE_NETWORK)
    list(FILTER locks EXCLUDE REGEX "^port[0-9]+$")
  endif()
  set(${out} "${locks}" PARENT_SCOPE)
endfunction()

# trelvo_script_test(<name> TIMEOUT s [RESOURCE_LOCK <names...>] COMMAND <command...>)
# A test that runs a program or script through the launcher; properties are set by the caller.
function(trelvo_script_test name)
  cmake_parse_arguments(S "" "TIMEOUT" "RESOURCE_LOCK;COMMAND" ${ARGN})
  add_test(NAME ${name} COMMAND ${TRELVO_TEST_LAUNCHER} --timeout ${S_TIMEOUT} ${S_COMMAND})
  trelvo_port_locks(locks ${S_RESOURCE_LOCK})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${S_TIMEOUT})
  if(locks)
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK "${locks}")
  endif()
endfunction()

# trelvo_test(NAME <name> SOURCES <files...> [LIBS <targets...>] [ENV <K=V...>] [TIMEOUT s]
#             [RESOURCE_LOCK <names...>])
# One GoogleTest executable, discovered by CTest when the tests run. Tests that bind one of the
# fixed ports name its lock ("port5539", "port5543"), taken where they share the machine's network,
# so no two of them run at once there.
function(trelvo_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;ENV;RESOURCE_LOCK" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  trelvo_port_locks(T_RESOURCE_LOCK ${T_RESOURCE_LOCK})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE trelvo_testsupport ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR "${TRELVO_TEST_LAUNCHER};--timeout;${T_TIMEOUT}")
  gtest_discover_tests(${T_NAME}
    DISCOVERY_MODE PRE_TEST
    # Listing a sanitizer build's tests on a loaded machine may take longer than the default 5 s.
    DISCOVERY_TIMEOUT 60
    TEST_LIST ${T_NAME}_TESTS
    PROPERTIES TIMEOUT ${T_TIMEOUT})
  # Discovery flattens list values, so list-valued properties are set on the discovered tests after it.
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_properties.cmake")
  set(text "")
  if(T_ENV)
    string(APPEND text "set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES ENVIRONMENT [==[${T_ENV}]==])\n")
  endif()
  if(T_RESOURCE_LOCK)
    string(APPEND text "set_tests_properties(\${${T_NAME}_TESTS} PROPERTIES RESOURCE_LOCK [==[${T_RESOURCE_LOCK}]==])\n")
  endif()
  if(text)
    file(WRITE ${script} "if(${T_NAME}_TESTS)\n${text}endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
  endif()
endfunction()

# trelvo_bench(NAME <name> SOURCES <files...> [LIBS <targets...>])
function(trelvo_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE trelvo_testsupport ${B_LIBS} bench_support benchmark::benchmark)
endfunction()

# trelvo_fuzz(NAME <name> SOURCES <files...> [LIBS <targets...>] [CORPUS <dir>])
# A libFuzzer target plus a short bounded CTest run over its seed corpus.
function(trelvo_fuzz)
  cmake_parse_arguments(F "" "NAME;CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  add_dependencies(fuzzers ${F_NAME})
  if(F_CORPUS)
    set(work ${CMAKE_CURRENT_BINARY_DIR}/${F_NAME}_corpus)
    add_test(NAME ${F_NAME}_run
      COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=1
              sh -c "mkdir -p '${work}' && exec '$<TARGET_FILE:${F_NAME}>' -max_total_time=${TRELVO_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048 '${work}' '${F_CORPUS}'")
    set_tests_properties(${F_NAME}_run PROPERTIES LABELS fuzz TIMEOUT 600)
  endif()
endfunction()

# trelvo_suitehost_plugin(<target> BUNDLE <name> [EXTENSION <ext>] [ENTRY <symbol>] SOURCES <files...>)
# A plug-in module of the suite-based hosts in its bundle folder
# (<binary dir>/<name>.<ext, "plugin" by default>/Contents/MacOS/<name>): it exports its entry point only, keeps the
# units it carries private, and joins the loadability check. Its build copy names the stand-in
# library folder by its absolute path, since tests copy it into host folders anywhere.
function(trelvo_suitehost_plugin target)
  cmake_parse_arguments(P "" "BUNDLE;ENTRY;EXTENSION" "SOURCES" ${ARGN})
  if(NOT P_ENTRY)
    set(P_ENTRY AutoPluginMain)
  endif()
  if(NOT P_EXTENSION)
    set(P_EXTENSION plugin)
  endif()
  add_library(${target} MODULE ${P_SOURCES})
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX "" OUTPUT_NAME "${P_BUNDLE}"
    LIBRARY_OUTPUT_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}/${P_BUNDLE}.${P_EXTENSION}/Contents/MacOS"
    BUILD_RPATH_USE_ORIGIN OFF
    TRELVO_PLUGIN_BUNDLE "${CMAKE_CURRENT_BINARY_DIR}/${P_BUNDLE}.${P_EXTENSION}")
  trelvo_deliverable(${target} C ${P_ENTRY})
endfunction()
