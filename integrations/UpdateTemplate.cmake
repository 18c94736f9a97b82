# SPDX-License-Identifier: MIT
# Makes po/inbox-import.pot from the files po/POTFILES names, each read by
# xgettext in its own language. Run by the target update-pot:
#   cmake -DSOURCE_DIR=... -DXGETTEXT=... -DVERSION=... -P UpdateTemplate.cmake
file(STRINGS ${SOURCE_DIR}/po/POTFILES patterns REGEX "^[^#]")
set(python)
set(desktop)
set(cxx)
foreach(pattern IN LISTS patterns)
  file(GLOB files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${pattern})
  list(SORT files)
  foreach(file IN LISTS files)
    if(file MATCHES "\\.py(\\.in)?$")
      list(APPEND python ${file})
    elseif(file MATCHES "\\.(desktop|nemo_action\\.in)$")
      list(APPEND desktop ${file})
    else()
      list(APPEND cxx ${file})
    endif()
  endforeach()
endforeach()
set(template ${SOURCE_DIR}/po/inbox-import.pot)
set(common --from-code=UTF-8 --package-name=inbox-import --package-version=${VERSION}
           --add-comments=TRANSLATORS:
           --copyright-holder= -o ${template})
execute_process(COMMAND ${XGETTEXT} ${common} -L Python --keyword=_ ${python}
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE failed)
if(NOT failed AND desktop)
  execute_process(COMMAND ${XGETTEXT} ${common} --join-existing -L Desktop ${desktop}
                  WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE failed)
endif()
if(NOT failed AND cxx)
  execute_process(COMMAND ${XGETTEXT} ${common} --join-existing -L C++ --keyword=Translated
                          --keyword=TranslatedPlural:1,2 ${cxx}
                  WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE failed)
endif()
if(failed)
  message(FATAL_ERROR "xgettext could not make ${template}")
endif()
# The template's first line says what it is, under the project's licence.
file(READ ${template} text)
string(REPLACE "# SOME DESCRIPTIVE TITLE.\n# This file is put in the public domain.\n"
       "# SPDX-License-Identifier: MIT\n# The texts of inbox-import that people read.\n" text "${text}")
file(WRITE ${template} "${text}")
