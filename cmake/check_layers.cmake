# Fails when a source of the module includes a header of a layer above its own:
#   cmake -DROOT=<tree> -P cmake/check_layers.cmake
# The layers from the ground up (docs/architecture.md draws them). A file may include the
# headers of its own layer and of those below; the layers above reach it only through the
# interfaces it declares and the module's services.
cmake_minimum_required(VERSION 3.20)
set(layers module storage graphics fonts shell devices controls kzcore)
# Interfaces of components outside the module, which any layer may include.
set(outside host/scroll_indicator/scroll_indicator.h)

if(NOT ROOT)
  message(FATAL_ERROR "ROOT (the tree to check) is not set")
endif()
set(failures "")
foreach(layer IN LISTS layers)
  list(FIND layers ${layer} rank)
  file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/${layer}/*.h ${ROOT}/${layer}/*.cpp)
  foreach(source IN LISTS sources)
    file(STRINGS ${ROOT}/${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"[^\"]+/[^\"]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" header "${line}")
      string(REGEX MATCH "^[^/]+" folder "${header}")
      list(FIND layers ${folder} included_rank)
      if(included_rank GREATER rank)
        string(APPEND failures "\n  ${source} (${layer}) includes ${header} (${folder}, a layer above)")
      elseif(included_rank EQUAL -1 AND NOT header IN_LIST outside)
        string(APPEND failures "\n  ${source} (${layer}) includes ${header}, outside the module")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  string(REPLACE ";" " < " order "${layers}")
  message(FATAL_ERROR "includes that run against the layers (${order}):${failures}")
endif()
