# The version is written once, in the project() line; the programs, the about text, the window
# title and the metainfo's release take it from the files generated here.
set(TAVRINE_GENERATED_INCLUDE_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${PROJECT_SOURCE_DIR}/cmake/ProjectVersion.h.in
               ${TAVRINE_GENERATED_INCLUDE_DIR}/platform/ProjectVersion.h @ONLY)
set(TAVRINE_METAINFO ${PROJECT_BINARY_DIR}/org.tavrine.Tavrine.metainfo.xml)
configure_file(${PROJECT_SOURCE_DIR}/packaging/org.tavrine.Tavrine.metainfo.xml.in ${TAVRINE_METAINFO}
               @ONLY)
