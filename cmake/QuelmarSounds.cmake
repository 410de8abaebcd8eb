# Build-time MP3 sounds: a tone made by quelmar_tonegen, encoded by lame.
#
# quelmar_tone_mp3(<output.mp3> RATE <hz> CHANNELS <1|2> [BITRATE <kbps>] SEGMENTS <hz:amp:seconds>...)
# adds the custom command that makes <output.mp3>; list the file among a target's sources or in
# add_custom_target(... DEPENDS ...) so it is built. Used for test fixtures and sample data (effect
# sounds, a music track).
find_program(QUELMAR_LAME lame REQUIRED)

function(quelmar_tone_mp3 output)
  cmake_parse_arguments(ARG "" "RATE;CHANNELS;BITRATE" "SEGMENTS" ${ARGN})
  if(NOT ARG_BITRATE)
    set(ARG_BITRATE 64)
  endif()
  if(ARG_CHANNELS EQUAL 1)
    set(mode m)
  else()
    set(mode j)
  endif()
  # lame would pick a lower rate for a low bit rate; the file keeps the tone's own.
  math(EXPR khz "${ARG_RATE} / 1000")
  math(EXPR hz "${ARG_RATE} % 1000")
  string(LENGTH "00${hz}" len)
  math(EXPR start "${len} - 3")
  string(SUBSTRING "00${hz}" ${start} 3 hz)
  get_filename_component(dir ${output} DIRECTORY)
  set(wav ${output}.wav)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND quelmar_tonegen ${wav} ${ARG_RATE} ${ARG_CHANNELS} ${ARG_SEGMENTS}
    COMMAND ${QUELMAR_LAME} --quiet --noreplaygain -m ${mode} -b ${ARG_BITRATE} --resample ${khz}.${hz} ${wav} ${output}
    COMMAND ${CMAKE_COMMAND} -E remove ${wav}
    DEPENDS quelmar_tonegen
    COMMENT "Encoding ${output}"
    VERBATIM)
endfunction()
