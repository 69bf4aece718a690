# harvola_module(NAME SOURCE LIBRARY): one of the programs' own modules,
# NAME.so in harvola/ of the library folder beside bin/ (lib/harvola in a
# build, lib/<triplet>/harvola installed in /usr), loaded at run time by the
# programs (platform::ProgramModulePath). Its one export is marked in
# SOURCE; its copies of our static libraries stay inside it, bound to
# themselves.
function(harvola_module name source library)
  add_library(${name} MODULE ${source})
  target_link_libraries(${name} PRIVATE ${library})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${HARVOLA_MODULE_DIR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL -Wl,-Bsymbolic -Wl,--no-undefined)
  install(TARGETS ${name} LIBRARY DESTINATION ${HARVOLA_MODULE_DIR})
endfunction()
