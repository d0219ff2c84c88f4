# Our own code builds with every warning as an error; third-party code gets its own flags.
function(velodeck_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()
