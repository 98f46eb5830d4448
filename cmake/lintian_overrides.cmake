# Run by CPack before it packs the Debian package: puts lintian's overrides for it into the tree
# that the install has filled, where lintian looks for them.
set(overrides ${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides)
file(MAKE_DIRECTORY ${overrides})
file(COPY_FILE ${CPACK_POLYNOM_LINTIAN_OVERRIDES} ${overrides}/polynom)
