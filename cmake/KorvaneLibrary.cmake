# korvane_source_folders(<variable> <folder>)
#
# The folder and every folder below it.
function(korvane_source_folders variable folder)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true CONFIGURE_DEPENDS ${folder}/*)
  set(folders ${folder})
  foreach(entry ${entries})
    if(IS_DIRECTORY ${entry})
      list(APPEND folders ${entry})
    endif()
  endforeach()
  list(SORT folders)
  set(${variable} ${folders} PARENT_SCOPE)
endfunction()

# korvane_add_library(<target> [WXBASE | GUI] [SUBFOLDERS] [EXCLUDE <file>...] [DEPENDS <target>...])
#
# Makes the static library of the calling folder from the .cpp files in it (but EXCLUDE), with the
# folder as the include folder of everything that links it, linked to the libraries of the earlier
# folders it uses (DEPENDS). SUBFOLDERS takes the folders below it in as well, as sources and as
# include folders: a library split by concern keeps its headers' plain names. WXBASE compiles it
# with wxBase alone and wxUSE_GUI=0, so no window code can creep in; GUI with the toolkit's window
# components; neither with no wxWidgets at all.
# The toolkit's headers are system headers: the tree's warnings are for its own code.
function(korvane_add_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "WXBASE;GUI;SUBFOLDERS" "" "EXCLUDE;DEPENDS")
  if(arg_WXBASE AND arg_GUI)
    message(FATAL_ERROR "korvane_add_library(${target}): WXBASE or GUI, not both")
  endif()
  if(arg_SUBFOLDERS)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    korvane_source_folders(folders ${CMAKE_CURRENT_SOURCE_DIR})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    set(folders ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  foreach(file ${arg_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${folders})
  target_link_libraries(${target} PUBLIC ${arg_DEPENDS})

  if(arg_WXBASE OR arg_GUI)
    if(arg_GUI)
      find_package(wxWidgets REQUIRED COMPONENTS xrc adv core base)
    else()
      find_package(wxWidgets REQUIRED COMPONENTS base)
      target_compile_definitions(${target} PRIVATE wxUSE_GUI=0)
    endif()
    target_include_directories(${target} SYSTEM PUBLIC ${wxWidgets_INCLUDE_DIRS})
    target_compile_definitions(${target} PUBLIC ${wxWidgets_DEFINITIONS})
    target_compile_options(${target} PUBLIC ${wxWidgets_CXX_FLAGS})
    target_link_libraries(${target} PUBLIC ${wxWidgets_LIBRARIES})
  endif()
endfunction()
