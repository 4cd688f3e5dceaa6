# Holds every place that names a release to the project's version and date: NEWS.md's newest
# heading, the metainfo's newest release, debian/changelog's newest entry and the man pages.
# SPDX-License-Identifier: MIT
#   cmake -DSOURCE=DIR -DBINARY=DIR -DVERSION=X.Y.Z -DDATE=YYYY-MM-DD -DAPP_ID=ID -P version_agrees.cmake
cmake_minimum_required(VERSION 3.22)
set(faults "")
macro(expect what found wanted)
  if(NOT "${found}" STREQUAL "${wanted}")
    string(APPEND faults "${what} says \"${found}\", the project \"${wanted}\"\n")
  endif()
endmacro()

file(STRINGS ${SOURCE}/NEWS.md news REGEX "^## ")
list(GET news 0 newest)
expect("NEWS.md's newest heading" "${newest}" "## ${VERSION} (${DATE})")

file(READ ${SOURCE}/data/${APP_ID}.metainfo.xml metainfo)
string(REGEX MATCH "<release version=\"([^\"]*)\" date=\"([^\"]*)\"" release "${metainfo}")
expect("The metainfo's newest release" "${CMAKE_MATCH_1} ${CMAKE_MATCH_2}" "${VERSION} ${DATE}")

file(STRINGS ${SOURCE}/debian/changelog changelog)
list(GET changelog 0 head)
string(REGEX MATCH "^karvo \\(([^)]*)\\)" entry "${head}")
expect("debian/changelog's newest entry" "${CMAKE_MATCH_1}" "${VERSION}")
# The entry's date (its trailer line, " -- NAME <MAIL>  Mon, 04 Jan 2027 ...") is the day of
# the release too.
string(REGEX MATCH "([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])" day "${DATE}")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
math(EXPR month_index "${CMAKE_MATCH_2} - 1")
list(GET months ${month_index} month)
set(wanted_day "${CMAKE_MATCH_3} ${month} ${CMAKE_MATCH_1}")
foreach(line IN LISTS changelog)
  if(line MATCHES "^ -- .*>  [A-Z][a-z][a-z], ([0-9][0-9] [A-Z][a-z][a-z] [0-9][0-9][0-9][0-9]) ")
    expect("debian/changelog's newest entry's date" "${CMAKE_MATCH_1}" "${wanted_day}")
    break()
  endif()
endforeach()

foreach(page karvo.1 karvo-render.1)
  file(STRINGS ${BINARY}/man/${page} th REGEX "^\\.TH ")
  string(REGEX MATCH "^\\.TH [^ ]+ 1 ([^ ]+) \"KARVO ([^\"]+)\"" found "${th}")
  expect("${page}" "${CMAKE_MATCH_2} ${CMAKE_MATCH_1}" "${VERSION} ${DATE}")
endforeach()

if(faults)
  message(FATAL_ERROR "${faults}")
endif()
message(STATUS "Every place names ${VERSION} of ${DATE}")
