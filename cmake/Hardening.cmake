# The hardening of Debian's package builds (`dpkg-buildflags` with hardening=+all):
# stack protector, relocations made read-only and bound at start, and glibc's checked
# string and memory functions, which need the optimiser. PIE is already the compiler's
# default there. Sanitizer and fuzzer builds bring checks of their own and go without.
if(NOT PIXMERGE_SANITIZE AND NOT PIXMERGE_FUZZ)
  add_compile_options(-fstack-protector-strong)
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
  add_link_options(LINKER:-z,relro,-z,now)
endif()
