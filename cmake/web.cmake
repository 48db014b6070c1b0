# The web build: the game as WebAssembly on WebGL 2, for a phone's browser. Included by
# CMakeLists.txt only when configuring with Emscripten (tools/web.sh does it), in place of
# the desktop targets. GL is WebGL 2 (as OpenGL ES 3.0) and OpenAL is Web Audio, both
# Emscripten's own; every other library comes from ROADLOOM_WEB_PREFIXES, the prefixes
# tools/web.sh built from Debian's source packages.
set(ROADLOOM_WEB_PREFIXES "" CACHE STRING "Install prefixes of the libraries built for WebAssembly")
set(ROADLOOM_WEB_FONTS "" CACHE STRING "Font files packed into the page under /fonts")
set(ROADLOOM_WEB_SHELL "${CMAKE_SOURCE_DIR}/tools/web/index.html" CACHE FILEPATH "The page around the canvas")

# The header-only libraries come from Debian's packages as on the desktop; they are linked
# into a folder of their own, since /usr/include as a whole holds the machine's C library.
set(ROADLOOM_WEB_HOST_HEADERS "${CMAKE_BINARY_DIR}/host-headers")
file(MAKE_DIRECTORY "${ROADLOOM_WEB_HOST_HEADERS}")
foreach(dir nlohmann glm)
  if(NOT EXISTS "/usr/include/${dir}")
    message(FATAL_ERROR "/usr/include/${dir} is missing (Debian packages nlohmann-json3-dev, libglm-dev)")
  endif()
  file(CREATE_LINK "/usr/include/${dir}" "${ROADLOOM_WEB_HOST_HEADERS}/${dir}" SYMBOLIC)
endforeach()
file(MAKE_DIRECTORY "${ROADLOOM_WEB_HOST_HEADERS}/stb")
foreach(h stb_image.h stb_image_write.h)
  file(CREATE_LINK "/usr/include/stb/${h}" "${ROADLOOM_WEB_HOST_HEADERS}/stb/${h}" SYMBOLIC)
endforeach()

set(ROADLOOM_WEB_INCLUDES "${ROADLOOM_WEB_HOST_HEADERS}" "${ROADLOOM_WEB_HOST_HEADERS}/stb")
set(ROADLOOM_WEB_LIBS)
foreach(prefix IN LISTS ROADLOOM_WEB_PREFIXES)
  list(APPEND ROADLOOM_WEB_INCLUDES "${prefix}/include")
endforeach()
foreach(sub SDL2 freetype2 harfbuzz fribidi bullet)
  foreach(prefix IN LISTS ROADLOOM_WEB_PREFIXES)
    if(IS_DIRECTORY "${prefix}/include/${sub}")
      list(APPEND ROADLOOM_WEB_INCLUDES "${prefix}/include/${sub}")
    endif()
  endforeach()
endforeach()
# Link order: users before what they use.
foreach(lib SDL2 BulletDynamics BulletCollision LinearMath harfbuzz freetype fribidi vorbisfile vorbisenc vorbis ogg crypto)
  find_library(ROADLOOM_WEB_LIB_${lib} NAMES ${lib} PATHS ${ROADLOOM_WEB_PREFIXES} PATH_SUFFIXES lib NO_DEFAULT_PATH
    NO_CMAKE_FIND_ROOT_PATH)
  if(NOT ROADLOOM_WEB_LIB_${lib})
    message(FATAL_ERROR "lib${lib}.a was not found in ROADLOOM_WEB_PREFIXES (${ROADLOOM_WEB_PREFIXES}); build with tools/web.sh")
  endif()
  list(APPEND ROADLOOM_WEB_LIBS "${ROADLOOM_WEB_LIB_${lib}}")
endforeach()

set(ROADLOOM_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)
# Exceptions are part of the game's error handling (a bad save is reported, not fatal):
# WebAssembly's own exceptions, which every current browser runs.
set(ROADLOOM_WEB_FLAGS -fwasm-exceptions)
# What Emscripten 3.1.6's C++ library lacks of C++20: <coroutine> by name, floating point
# from_chars (cmake/web-compat/).
set(ROADLOOM_WEB_COMPAT "${CMAKE_SOURCE_DIR}/cmake/web-compat")
list(APPEND ROADLOOM_WEB_INCLUDES "${ROADLOOM_WEB_COMPAT}")
set(ROADLOOM_WEB_COMPILE_FLAGS -fcoroutines-ts -Wno-deprecated-experimental-coroutine "SHELL:-include ${ROADLOOM_WEB_COMPAT}/roadloom_web_compat.h")

file(GLOB_RECURSE PLATFORM_SOURCES CONFIGURE_DEPENDS src/platform/*.cpp)
add_library(roadloom_platform STATIC ${PLATFORM_SOURCES})
target_include_directories(roadloom_platform PUBLIC src)
target_include_directories(roadloom_platform SYSTEM PUBLIC ${ROADLOOM_WEB_INCLUDES})
target_compile_options(roadloom_platform PRIVATE ${ROADLOOM_WARNINGS} PUBLIC ${ROADLOOM_WEB_FLAGS} ${ROADLOOM_WEB_COMPILE_FLAGS})
target_compile_definitions(roadloom_platform PUBLIC
  ROADLOOM_ASSETS_DIR="/assets"
  ROADLOOM_VERSION="${PROJECT_VERSION}"
  GLM_FORCE_SILENT_WARNINGS GLM_ENABLE_EXPERIMENTAL)

file(GLOB_RECURSE GAME_SOURCES CONFIGURE_DEPENDS src/*.cpp)
list(FILTER GAME_SOURCES EXCLUDE REGEX "/src/platform/")
add_library(roadloom_game STATIC ${GAME_SOURCES} app/empty.cpp)
target_include_directories(roadloom_game PUBLIC src)
target_compile_options(roadloom_game PRIVATE ${ROADLOOM_WARNINGS})
target_link_libraries(roadloom_game PUBLIC roadloom_platform)

add_executable(roadloom app/main.cpp)
# roadloom.js, roadloom.wasm and roadloom.data; the page around them is written from
# ROADLOOM_WEB_SHELL (Emscripten's own page step would need htmlmin, which Debian lacks).
set_target_properties(roadloom PROPERTIES SUFFIX ".js")
file(READ "${ROADLOOM_WEB_SHELL}" ROADLOOM_WEB_PAGE)
string(REPLACE "{{{ SCRIPT }}}" "<script async src=\"roadloom.js\"></script>" ROADLOOM_WEB_PAGE "${ROADLOOM_WEB_PAGE}")
file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/index.html" CONTENT "${ROADLOOM_WEB_PAGE}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${ROADLOOM_WEB_SHELL}")
target_compile_options(roadloom PRIVATE ${ROADLOOM_WARNINGS})

# The packed files: the assets at /assets and the fonts at /fonts, downloaded beside the
# page as roadloom.data.
# (SHELL: keeps CMake from folding the repeated --preload-file into one.)
set(ROADLOOM_WEB_PACK "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets")
foreach(font IN LISTS ROADLOOM_WEB_FONTS)
  get_filename_component(font_name "${font}" NAME)
  list(APPEND ROADLOOM_WEB_PACK "SHELL:--preload-file ${font}@/fonts/${font_name}")
endforeach()
target_link_options(roadloom PRIVATE
  ${ROADLOOM_WEB_FLAGS}
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=134217728
  -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0
  "-sEXPORTED_RUNTIME_METHODS=['FS','ENV','callMain']"
  -sENVIRONMENT=web
  # The analytics uploader's requests; their replies are not kept in IndexedDB.
  -sFETCH=1 -sFETCH_SUPPORT_INDEXEDDB=0
  -lidbfs.js -lopenal
  ${ROADLOOM_WEB_PACK})
# Whole-archive so scenes and start-up hooks registered by static objects are kept.
target_link_libraries(roadloom PRIVATE -Wl,--whole-archive roadloom_game roadloom_platform -Wl,--no-whole-archive
  ${ROADLOOM_WEB_LIBS})
