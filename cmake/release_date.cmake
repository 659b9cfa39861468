# The version is stated once, in project(), and its date once, in the changelog's entry for it
# ("## 1.2.3 (YYYY-MM-DD)"). Sets PARTITIONS_RELEASE_DATE ("2026-12-22", for the manual page) and
# PARTITIONS_RELEASE_DAY ("Tue, 22 Dec 2026 00:00:00 +0000", as Debian writes a day).
file(READ ${PROJECT_SOURCE_DIR}/CHANGELOG.md changes)
string(REPLACE "." "\\." version_pattern "${PROJECT_VERSION}")
if(NOT changes MATCHES "\n## ${version_pattern} \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)")
  message(FATAL_ERROR "CHANGELOG.md has no entry \"## ${PROJECT_VERSION} (YYYY-MM-DD)\"")
endif()
set(year ${CMAKE_MATCH_1})
set(month ${CMAKE_MATCH_2})
set(day ${CMAKE_MATCH_3})
set(PARTITIONS_RELEASE_DATE "${year}-${month}-${day}")
# The weekday by Zeller's rule (January and February counted as months 13 and 14 of the year
# before).
math(EXPR m "${month}")
math(EXPR d "${day}")
math(EXPR y "${year}")
if(m LESS 3)
  math(EXPR m "${m} + 12")
  math(EXPR y "${y} - 1")
endif()
math(EXPR weekday "(${d} + (13 * (${m} + 1)) / 5 + ${y} + ${y} / 4 - ${y} / 100 + ${y} / 400) % 7")
set(weekdays Sat Sun Mon Tue Wed Thu Fri)
list(GET weekdays ${weekday} weekday_name)
math(EXPR month_index "${month} - 1")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET months ${month_index} month_name)
set(PARTITIONS_RELEASE_DAY "${weekday_name}, ${day} ${month_name} ${year} 00:00:00 +0000")
