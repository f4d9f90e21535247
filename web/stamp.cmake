# Writes this build's version into the service worker and the page: a digest of every other file of
# the site (the page's with its version left empty), so that any change to the page or the core
# makes a new service worker, and the page knows which build it is. Writes the list of the site's
# files into the service worker too, for it to store: the folder as built is the list.
#   cmake -DSITE=<site folder> -DSOURCE=<sw.js> -P stamp.cmake
set(kestrow_build_meta "<meta name=\"kestrow-build\" content=\"[^\"]*\">")
file(GLOB files LIST_DIRECTORIES false RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(digests "")
foreach(name IN LISTS files)
  if(name STREQUAL "index.html")
    file(READ ${SITE}/index.html page)
    string(REGEX REPLACE "${kestrow_build_meta}" "<meta name=\"kestrow-build\" content=\"\">" page
           "${page}")
    string(SHA256 digest "${page}")
  else()
    file(SHA256 ${SITE}/${name} digest)
  endif()
  string(APPEND digests "${name} ${digest}\n")
endforeach()
string(SHA256 version "${digests}")
string(SUBSTRING ${version} 0 16 KESTROW_SITE_VERSION)
list(JOIN files " " KESTROW_SITE_FILES)
configure_file(${SOURCE} ${SITE}/sw.js @ONLY)
string(REGEX REPLACE "${kestrow_build_meta}"
       "<meta name=\"kestrow-build\" content=\"${KESTROW_SITE_VERSION}\">" stamped "${page}")
file(WRITE ${SITE}/index.html "${stamped}")
