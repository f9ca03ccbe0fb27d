# The program: start-up and its two windows. The windows are a library of
# their own so that tests and the start-up benchmark link the same code.
add_library(notenlotse_app STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/CommandLine.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/PrepareDialog.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Unit1.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/Unit4.cpp
)
target_include_directories(notenlotse_app PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(notenlotse_app PUBLIC notenlotse_widgets notenlotse_sound notenlotse_printing notenlotse_desktop
  notenlotse_skin notenlotse_guidance notenlotse_melody notenlotse_midi
  PRIVATE notenlotse_version)
notenlotse_warnings(notenlotse_app)
notenlotse_qt_headers(notenlotse_app)

# Start-up, compiled once for the program and the start-up benchmark.
add_library(notenlotse_start OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/Project1.cpp)
target_link_libraries(notenlotse_start PUBLIC notenlotse_app)
notenlotse_warnings(notenlotse_start)
notenlotse_qt_headers(notenlotse_start)

add_executable(notenlotse $<TARGET_OBJECTS:notenlotse_start>)
target_link_libraries(notenlotse PRIVATE notenlotse_app)
set_target_properties(notenlotse PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/src)
notenlotse_warnings(notenlotse)
install(TARGETS notenlotse RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
