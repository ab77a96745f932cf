# Drawing porlak's SVG pictures as PNG bitmaps at build time.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)

# A rule that draws `svg` as a square PNG of `side` pixels at `png`.
function(porlak_draw svg side png)
  get_filename_component(folder ${png} DIRECTORY)
  get_filename_component(name ${png} NAME)
  add_custom_command(
    OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${RSVG_CONVERT} --width=${side} --height=${side} --output=${png} ${svg}
    DEPENDS ${svg}
    COMMENT "Drawing ${name} at ${side}x${side}")
endfunction()

# The drawing of the application's icon for `side` pixels, in `result`: the seal of the big
# drawing would read as an error mark at the smallest sizes.
function(porlak_icon_drawing side result)
  if(side LESS 24)
    set(${result} ${PROJECT_SOURCE_DIR}/data/porlak-small.svg PARENT_SCOPE)
  else()
    set(${result} ${PROJECT_SOURCE_DIR}/data/porlak.svg PARENT_SCOPE)
  endif()
endfunction()
