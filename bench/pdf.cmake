# The PDF benchmark draws with Qt Gui through the PDF printer (korva_paint), built with the desktop.
if(TARGET pdf_bench)
  if(TARGET korva_paint)
    target_link_libraries(pdf_bench PRIVATE korva_paint)
  else()
    set_target_properties(pdf_bench PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endif()
