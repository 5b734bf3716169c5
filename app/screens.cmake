# Layer 3, screens: Qt Widgets. The pages, the navigator with its route table, the window
# set-up, and the pictures they show (compiled in from screens.qrc).
set(CMAKE_AUTORCC ON)
add_library(qr_screens STATIC
  ${CMAKE_CURRENT_LIST_DIR}/main.cpp
  ${CMAKE_CURRENT_LIST_DIR}/home_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/pdf_viewer_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/csv_picker_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report_settings_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/site_details_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/location_editor_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/report_selection_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/csv_preview_page.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/file_dialogs.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/assets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/busy_spinner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/flow_layout.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/icons.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/lazy_field_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/message_bar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/navigator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/page_title.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/platform_services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/routes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/rows_table_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/text_field.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/theme.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/title_bar.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/upper_case_text_formatter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens/window_setup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screens.qrc
)
set(CMAKE_AUTORCC OFF)
target_link_libraries(qr_screens PUBLIC qr_reports qr_core Qt6::Widgets Qt6::PdfWidgets Qt6::Pdf
                                        Qt6::Concurrent)

