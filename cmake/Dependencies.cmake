# Every library comes from Debian's packages (scripts/setup.sh installs them).
find_package(PkgConfig REQUIRED)

function(kelvor_pkg alias)
  string(REPLACE "::" "_" var ${alias})
  pkg_check_modules(${var} REQUIRED IMPORTED_TARGET ${ARGN})
  add_library(${alias} INTERFACE IMPORTED GLOBAL)
  target_link_libraries(${alias} INTERFACE PkgConfig::${var})
endfunction()

kelvor_pkg(kv::pcre2   libpcre2-8 libpcre2-16)
kelvor_pkg(kv::pugixml pugixml)
kelvor_pkg(kv::sdl2    sdl2)
kelvor_pkg(kv::epoxy   epoxy)
kelvor_pkg(kv::cairo   cairo)
kelvor_pkg(kv::pango   pangocairo pangoft2 fontconfig)
kelvor_pkg(kv::png     libpng)
kelvor_pkg(kv::openal  openal)
kelvor_pkg(kv::vorbis  vorbisfile vorbisenc vorbis ogg)
kelvor_pkg(kv::luajit  luajit)
kelvor_pkg(kv::vlc     libvlc)
kelvor_pkg(kv::theora  theoraenc theora ogg)  # the content tools encode the cutscene

find_package(nlohmann_json 3 REQUIRED)
add_library(kv::json INTERFACE IMPORTED GLOBAL)
target_link_libraries(kv::json INTERFACE nlohmann_json::nlohmann_json)

if(KELVOR_TESTS)
  find_package(GTest REQUIRED)
endif()
if(KELVOR_BENCH)
  find_package(benchmark REQUIRED)
endif()
