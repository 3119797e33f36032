# SPDX-License-Identifier: GPL-3.0-or-later
# Run at install time (install(CODE)): writes the user unit of tavimo-errmon
# with the program's path under the prefix being installed to, which for a
# package is not the prefix the build was configured with.
#
# The unit goes where the user's service manager looks under that prefix:
# lib/systemd/user under /usr (the distribution's place), share/systemd/user
# elsewhere (~/.local/share/systemd/user, /usr/local/share/systemd/user).
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(_unit_dir "${CMAKE_INSTALL_PREFIX}/lib/systemd/user")
else()
  set(_unit_dir "${CMAKE_INSTALL_PREFIX}/share/systemd/user")
endif()
set(TAVIMO_ERRMON "${CMAKE_INSTALL_PREFIX}/${TAVIMO_BINDIR}/tavimo-errmon")
# A staging folder per destination, so that two installs that run at once
# (a package being made, a test installing elsewhere) never swap their units.
string(MD5 _destination "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(_staged "${TAVIMO_UNIT_STAGING}/${_destination}/tavimo-errmon.service")
configure_file("${TAVIMO_UNIT_TEMPLATE}" "${_staged}" @ONLY)
file(INSTALL "${_staged}" DESTINATION "${_unit_dir}")
