# SPDX-License-Identifier: MIT
# The installation the install tests look at, made once for all of them as
# the package is made: `cmake --install BUILD --prefix /usr` into the
# staging folder STAGING (DESTDIR), emptied first.
#
#   cmake -DBUILD=... -DSTAGING=... -P StageInstall.cmake
file(REMOVE_RECURSE ${STAGING})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${STAGING} ${CMAKE_COMMAND} --install ${BUILD} --prefix /usr
  OUTPUT_QUIET
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install ${BUILD} into ${STAGING} failed: ${status}")
endif()
