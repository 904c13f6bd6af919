# cmake -DFROM=folder -DTO=folder -DPATTERNS=pattern,pattern... -P CopySeeds.cmake
# Fills TO with the files of FROM matching any pattern (a fuzz target's seeds).
# A pattern that matches no file fails, naming it: a target would otherwise
# be fuzzed from nothing without anyone noticing (a sample renamed, a tool
# that stopped writing it, a pattern with a typing error).
file(REMOVE_RECURSE ${TO})
file(MAKE_DIRECTORY ${TO})
string(REPLACE "," ";" patterns "${PATTERNS}")
foreach(pattern IN LISTS patterns)
  file(GLOB found ${FROM}/${pattern})
  if(NOT found)
    message(FATAL_ERROR "fuzz seeds: the pattern ${pattern} matches no sample file in ${FROM}")
  endif()
  file(COPY ${found} DESTINATION ${TO})
endforeach()
