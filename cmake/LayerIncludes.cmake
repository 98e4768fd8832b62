# A folder's headers are reachable only through the include directory its
# library publishes, which holds a link to that one folder (and nothing else
# of the source tree), so a folder sees just the folders its library links.
set(LINTEL_LAYER_INCLUDES ${PROJECT_BINARY_DIR}/layer-includes)

# Publishes the source folder `folder` (relative to the project root, and
# included under that same path) as the include directory of `target`.
function(lintel_publish_folder target scope folder)
  set(include_dir ${LINTEL_LAYER_INCLUDES}/${target})
  get_filename_component(parent ${include_dir}/${folder} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${include_dir}/${folder} SYMBOLIC)
  target_include_directories(${target} ${scope} ${include_dir})
endfunction()
