# The sample sound set, encoded from tones at build time: short mono effects and one stereo music
# track, named as the sample "Sound.tbl" lists them (sound_tbl.cpp, SampleSoundNames).
set(QUELMAR_SAMPLE_SOUND_DIR ${CMAKE_BINARY_DIR}/sample-sounds)
set(sample_dir ${QUELMAR_SAMPLE_SOUND_DIR})
quelmar_tone_mp3(${sample_dir}/Hit.mp3 RATE 22050 CHANNELS 1 SEGMENTS 220:0.6:0.06 160:0.5:0.09)
quelmar_tone_mp3(${sample_dir}/Hover.mp3 RATE 22050 CHANNELS 1 SEGMENTS 880:0.3:0.05)
quelmar_tone_mp3(${sample_dir}/Click.mp3 RATE 22050 CHANNELS 1 SEGMENTS 1320:0.4:0.04 660:0.4:0.04)
quelmar_tone_mp3(${sample_dir}/Select.mp3 RATE 22050 CHANNELS 1 SEGMENTS 523:0.4:0.1 659:0.4:0.1 784:0.4:0.15)
quelmar_tone_mp3(${sample_dir}/Ambient.mp3 RATE 22050 CHANNELS 1 SEGMENTS 110:0.2:1.0 98:0.2:1.0)
# A slow four-bar tune for the looping music.
quelmar_tone_mp3(${sample_dir}/Theme.mp3 RATE 22050 CHANNELS 2 SEGMENTS
  392:0.35:0.5 440:0.35:0.5 494:0.35:0.5 523:0.35:1.0
  494:0.35:0.5 440:0.35:0.5 392:0.35:1.0
  330:0.35:0.5 349:0.35:0.5 392:0.35:0.5 440:0.35:1.0
  392:0.35:0.5 349:0.35:0.5 330:0.35:1.0 0:0:0.5)
set(sample_sounds)
foreach(name Hit Hover Click Select Ambient Theme)
  list(APPEND sample_sounds ${sample_dir}/${name}.mp3)
endforeach()
add_custom_target(quelmar_sample_sounds ALL DEPENDS ${sample_sounds})
target_compile_definitions(datawriters PRIVATE QUELMAR_SAMPLE_SOUND_DIR="${QUELMAR_SAMPLE_SOUND_DIR}")
