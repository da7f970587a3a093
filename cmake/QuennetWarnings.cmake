# Warnings on for every target of ours; third-party headers come in as system headers.
function(quennet_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
