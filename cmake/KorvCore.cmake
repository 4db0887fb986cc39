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
pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.3)
pkg_check_modules(ENET REQUIRED IMPORTED_TARGET libenet)

function(korv_core_library target root)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${root}/src/*.cpp)
    list(REMOVE_ITEM sources ${root}/src/main.cpp)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${root}/src)
    target_compile_definitions(${target} PUBLIC GLM_FORCE_CTOR_INIT GLM_ENABLE_EXPERIMENTAL)
    target_link_libraries(${target} PUBLIC
        SDL2::SDL2 GLEW::GLEW OpenGL::GL OpenGL::GLU Freetype::Freetype PNG::PNG
        glm::glm PkgConfig::LUA PkgConfig::ENET Threads::Threads ${CMAKE_DL_LIBS})
endfunction()
