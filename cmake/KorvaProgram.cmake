# korva_program_executable(target) puts an executable into the program folder.
function(korva_program_executable target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KORVA_PROGRAM_DIR})
endfunction()
