# Compiles module/kzcore.idl (and every fragment it includes) into the type library,
# and the C++ header of its interfaces.
find_program(KZ_WIDL i686-w64-mingw32-widl REQUIRED)
set(KZ_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(KZ_WINE_IDL_DIR /usr/include/wine/wine/windows)
set(KZ_WINE_TLB_DIR /usr/lib/i386-linux-gnu/wine/i386-windows)
file(MAKE_DIRECTORY ${KZ_GENERATED_DIR})

file(GLOB_RECURSE kz_idl_fragments CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/*.idl)
list(FILTER kz_idl_fragments EXCLUDE REGEX "/build[^/]*/")

add_custom_command(
  OUTPUT ${KZ_GENERATED_DIR}/kzcore.tlb ${KZ_GENERATED_DIR}/kzcore.h
  COMMAND ${KZ_WIDL} --win32 -I${CMAKE_SOURCE_DIR} -I${KZ_WINE_IDL_DIR} -L${KZ_WINE_TLB_DIR}
          -t -o ${KZ_GENERATED_DIR}/kzcore.tlb ${CMAKE_SOURCE_DIR}/module/kzcore.idl
  COMMAND ${KZ_WIDL} --win32 -I${CMAKE_SOURCE_DIR} -I${KZ_WINE_IDL_DIR} -L${KZ_WINE_TLB_DIR}
          -h -o ${KZ_GENERATED_DIR}/kzcore.h ${CMAKE_SOURCE_DIR}/module/kzcore.idl
  DEPENDS ${kz_idl_fragments}
  COMMENT "Compiling the type library")
add_custom_target(kz_typelib DEPENDS ${KZ_GENERATED_DIR}/kzcore.tlb ${KZ_GENERATED_DIR}/kzcore.h)

# The interface identifiers, for the module and for every program that talks to it.
add_library(kz_guids STATIC ${CMAKE_SOURCE_DIR}/module/guids.cpp)
target_include_directories(kz_guids PUBLIC ${KZ_GENERATED_DIR} ${CMAKE_SOURCE_DIR})
add_dependencies(kz_guids kz_typelib)
target_link_libraries(kz_guids PUBLIC ole32 oleaut32 uuid)

# Resource scripts find the compiled library here.
set(CMAKE_RC_FLAGS "${CMAKE_RC_FLAGS} -I${KZ_GENERATED_DIR}")
