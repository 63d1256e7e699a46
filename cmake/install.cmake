# What `cmake --install` (and `make install`, `make package`) puts on the system.
include(GNUInstallDirs)

install(TARGETS korvel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES docs/korvel.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES completions/korvel.bash
  DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
  RENAME korvel)
install(FILES schema/chain.schema.json DESTINATION ${CMAKE_INSTALL_DATADIR}/korvel)
install(FILES README.md docs/chain-format.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The README's examples and the guide's share one folder, so both documents' links to
# examples/ hold once installed side by side.
install(DIRECTORY examples/ docs/examples/
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
  FILES_MATCHING PATTERN "*.yaml")
