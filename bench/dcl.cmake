# The compression kit's benchmark: the fixture chunks it reads, and the other implementation of
# the format (libstorm) to compare with, when the system has it. The product never links it.
if(TARGET dcl_bench)
  target_compile_definitions(dcl_bench PRIVATE
    KORVA_DCL_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures/dcl")
  find_library(STORM_LIB storm)
  if(STORM_LIB)
    target_link_libraries(dcl_bench PRIVATE ${STORM_LIB})
    target_compile_definitions(dcl_bench PRIVATE KORVA_HAVE_STORM)
  endif()
endif()
