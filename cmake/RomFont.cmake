# The built-in 8x16 character set (code page 437) comes from Debian's
# console-data default font (GPL-2.0, credited in the README), converted to a
# C++ source at build time.
set(MIRALUX_ROM_FONT_PSF /usr/share/consolefonts/default8x16.psf.gz
    CACHE FILEPATH "PSF1 8x16 font used as the emulated PC's ROM character set")

function(miralux_add_rom_font target)
  set(dir ${CMAKE_BINARY_DIR}/generated)
  set(out ${dir}/rom_font.cc)
  file(MAKE_DIRECTORY ${dir})
  set(deps ${CMAKE_SOURCE_DIR}/cmake/EmbedRomFont.cmake)
  if(EXISTS ${MIRALUX_ROM_FONT_PSF})
    list(APPEND deps ${MIRALUX_ROM_FONT_PSF})
  endif()
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${MIRALUX_ROM_FONT_PSF} -DOUTPUT=${out} -DWORK=${dir}
            -P ${CMAKE_SOURCE_DIR}/cmake/EmbedRomFont.cmake
    DEPENDS ${deps}
    COMMENT "Embedding the ROM character set")
  target_sources(${target} PRIVATE ${out})
endfunction()
