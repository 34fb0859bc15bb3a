# The many-volumes import benchmark generates its filing with samples/genfiling.py.
if(TARGET volumes_bench)
  target_compile_definitions(volumes_bench PRIVATE KORVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
endif()
