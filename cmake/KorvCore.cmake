# The game library from a source tree: every src/**/*.cpp except main.cpp,
# with the Debian libraries it calls. Used by the game's build and by the
# clang build of the fuzz targets.
find_package(PkgConfig REQUIRED)
find_package(SDL2 REQUIRED)
find_package(OpenGL REQUIRED)
find_package(GLEW REQUIRED)
find_package(Freetype REQUIRED)
find_package(PNG REQUIRED)
find_package(glm REQUIRED)
find_package(Threads REQUIRED)
find_package(X11 REQUIRED)
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.3)
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)

# The system headers most of the game's files include, precompiled once for
# each target that uses them (the library, the test programs): the header
# parsing they save is most of the build. CMAKE_DISABLE_PRECOMPILE_HEADERS=ON
# turns this off.
set(KORV_COMMON_HEADERS
    <algorithm> <array> <cmath> <cstdint> <cstdio> <cstring> <functional> <iostream> <list>
    <map> <memory> <optional> <set> <sstream> <string> <string_view> <utility> <vector>
    <GL/glew.h> <SDL.h> <glm/glm.hpp> <glm/gtc/matrix_transform.hpp> <glm/gtc/type_ptr.hpp>)

# The folders of src to take may follow the root; without them, all of them.
function(korv_core_library target root)
    if(ARGN)
        set(sources)
        foreach(folder IN LISTS ARGN)
            file(GLOB_RECURSE more CONFIGURE_DEPENDS ${root}/src/${folder}/*.cpp)
            list(APPEND sources ${more})
        endforeach()
    else()
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${root}/src/*.cpp)
    endif()
    list(REMOVE_ITEM sources ${root}/src/main.cpp)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${root}/src)
    target_compile_definitions(${target} PUBLIC GLM_FORCE_CTOR_INIT GLM_ENABLE_EXPERIMENTAL)
    target_precompile_headers(${target} PRIVATE ${KORV_COMMON_HEADERS})
    # The one file that includes Xlib (start-up's watch on the display): its
    # macros (None, Bool, Status) must not reach the files batched after it.
    set_source_files_properties(${root}/src/engine/DisplayLoss.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    target_link_libraries(${target} PUBLIC
        SDL2::SDL2 GLEW::GLEW OpenGL::GL OpenGL::GLU Freetype::Freetype PNG::PNG
        glm::glm PkgConfig::LUA PkgConfig::ENET Threads::Threads ${CMAKE_DL_LIBS})
    target_link_libraries(${target} PRIVATE X11::X11)
endfunction()
