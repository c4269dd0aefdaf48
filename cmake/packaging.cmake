# Packages made with CPack from a configured build folder:
#   cpack -G DEB                            a Debian package (installs under /usr)
#   cpack --config CPackSourceConfig.cmake  a source tarball that builds offline
# The version is the project's (project() in CMakeLists.txt).

set(CPACK_PACKAGE_NAME zarbet)
set(CPACK_PACKAGE_VENDOR "the zarbet authors")
if(NOT CPACK_PACKAGE_CONTACT)
  set(CPACK_PACKAGE_CONTACT "the zarbet authors")
endif()
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "forcing files for the TALMO model from station observations")
# Lines under 80 columns, as Debian's control file wants them.
set(CPACK_PACKAGE_DESCRIPTION
    "zarbet converts raw station observations (a logger's, a spreadsheet's or
another program's text files, described by a metadata file) into the
fixed-column met file of the TALMO soil and terrain state model: it converts
units, checks values against physical limits, fills what is lacking by
persistence, defaults, inference and physical models of solar position,
short-wave and infrared radiation, and reports every value it did not read
in its log.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${CMAKE_CURRENT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_CHECKSUM SHA256)
set(CPACK_STRIP_FILES ON)
set(CPACK_RPM_PACKAGE_LICENSE BSD-3-Clause)

set(CPACK_GENERATOR DEB)
# The Debian package installs under /usr, CPack's default for it.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The Depends line comes from dpkg-shlibdeps (package dpkg-dev), which reads
# the libraries that the program links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# The source tarball holds the tree as in a clone: no build folders, version
# control, editor debris, or what a run in an example folder writes (the
# names of examples/.gitignore).
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION})
string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\1" zarbet_source_re ${CMAKE_CURRENT_SOURCE_DIR})
set(CPACK_SOURCE_IGNORE_FILES
    "^${zarbet_source_re}/build/"
    "^${zarbet_source_re}/\\.git(/|$)"
    "/\\.#" "~$" "\\.swp$"
    "^${zarbet_source_re}/weather\\.inp\\.local$"
    "^${zarbet_source_re}/examples/[^/]+/met_inferred\\.out$"
    "^${zarbet_source_re}/examples/(hourly/hourly|daily/daily|continuation/continued)\\.met$")

# The values above reach CPack as written (no second round of escaping).
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)
