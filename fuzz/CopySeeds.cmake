# cmake -DFROM=folder -DTO=folder -DPATTERNS=pattern,pattern... -P CopySeeds.cmake
# Fills TO with the files of FROM matching any pattern (a fuzz target's seeds).
file(REMOVE_RECURSE ${TO})
file(MAKE_DIRECTORY ${TO})
string(REPLACE "," ";" patterns "${PATTERNS}")
foreach(pattern IN LISTS patterns)
  file(GLOB found ${FROM}/${pattern})
  if(found)
    file(COPY ${found} DESTINATION ${TO})
  endif()
endforeach()
