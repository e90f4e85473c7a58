# The functions the program calls in each library it opens on first use
# (cmake/lazy.cmake; the files they come from: src/base/lazy/lazy.cpp).
# Only functions: a library's data (a GType variable, say) cannot go
# through a stub; call its *_get_type() instead.

tarnwick_lazy_library(vips FUNCTIONS
  vips_addalpha
  vips_area_unref
  vips_array_double_newv
  vips_autorot
  vips_cast_uchar
  vips_colourspace
  vips_error
  vips_error_buffer
  vips_error_clear
  vips_flatten
  vips_foreign_find_load_buffer
  vips_format_sizeof
  vips_gravity
  vips_image_copy_memory
  vips_image_get_bands
  vips_image_get_format
  vips_image_get_height
  vips_image_get_width
  vips_image_hasalpha
  vips_image_new_from_memory
  vips_image_write_to_memory
  vips_init
  vips_jpegload_buffer
  vips_jpegsave_buffer
  vips_pngload_buffer
  vips_pngsave_buffer
  vips_svgload_buffer
  vips_thumbnail_image
  vips_tiffload_buffer
  vips_version
  vips_webpload_buffer
)

tarnwick_lazy_library(gstreamer FUNCTIONS
  gst_bin_add
  gst_bin_add_many
  gst_bin_get_type
  gst_buffer_new_memdup
  gst_caps_from_string
  gst_caps_get_size
  gst_caps_get_structure
  gst_element_factory_make
  gst_element_get_static_pad
  gst_element_get_type
  gst_element_link_many
  gst_element_request_pad_simple
  gst_element_set_state
  gst_element_sync_state_with_parent
  gst_flow_get_name
  gst_init
  gst_mini_object_unref
  gst_object_ref
  gst_object_unref
  gst_pad_get_current_caps
  gst_pad_link
  gst_pad_query_caps
  gst_pipeline_new
  gst_promise_get_reply
  gst_promise_new
  gst_promise_wait
  gst_sample_get_buffer
  gst_structure_foreach
  gst_structure_get
  gst_structure_get_type
  gst_structure_get_string
  gst_structure_has_field
  gst_value_get_structure
  gst_value_serialize
  gst_app_sink_get_type
  gst_app_sink_pull_sample
  gst_app_sink_set_callbacks
  gst_app_src_get_type
  gst_app_src_push_buffer
  gst_rtp_buffer_get_payload
  gst_rtp_buffer_get_payload_len
  gst_rtp_buffer_get_seq
  gst_rtp_buffer_map
  gst_rtp_buffer_unmap
  gst_sdp_message_as_text
  gst_sdp_message_free
  gst_sdp_message_get_version
  gst_sdp_message_medias_len
  gst_sdp_message_new
  gst_sdp_message_new_from_text
  gst_sdp_message_parse_buffer
  gst_webrtc_session_description_free
  gst_webrtc_session_description_get_type
  gst_webrtc_session_description_new
)

tarnwick_lazy_library(portaudio FUNCTIONS
  Pa_CloseStream
  Pa_GetDefaultInputDevice
  Pa_GetDefaultOutputDevice
  Pa_GetDeviceInfo
  Pa_GetErrorText
  Pa_Initialize
  Pa_IsFormatSupported
  Pa_OpenStream
  Pa_SetStreamFinishedCallback
  Pa_StartStream
  Pa_StopStream
  Pa_Terminate
)

tarnwick_lazy_library(gtk FUNCTIONS
  gtk_clipboard_get
  gtk_clipboard_wait_for_image
  gtk_clipboard_wait_for_uris
  gtk_disable_setlocale
  gtk_file_chooser_add_filter
  gtk_file_chooser_dialog_get_type
  gtk_file_chooser_get_filename
  gtk_file_chooser_get_filenames
  gtk_file_chooser_get_type
  gtk_file_chooser_native_new
  gtk_file_chooser_set_current_name
  gtk_file_chooser_set_do_overwrite_confirmation
  gtk_file_chooser_set_select_multiple
  gtk_file_filter_add_pattern
  gtk_file_filter_new
  gtk_file_filter_set_name
  gtk_init_check
  gtk_native_dialog_get_type
  gtk_native_dialog_run
  gtk_widget_get_display
  gtk_widget_get_type
  gtk_window_get_default_size
  gtk_window_get_type
  gtk_window_set_default_size
  gtk_window_set_geometry_hints
  gdk_device_get_position
  gdk_display_get_default_seat
  gdk_display_get_monitor_at_point
  gdk_display_get_primary_monitor
  gdk_monitor_get_workarea
  gdk_seat_get_pointer
  gdk_pixbuf_add_alpha
  gdk_pixbuf_get_bits_per_sample
  gdk_pixbuf_get_colorspace
  gdk_pixbuf_get_height
  gdk_pixbuf_get_rowstride
  gdk_pixbuf_get_width
  gdk_pixbuf_read_pixels
)

tarnwick_lazy_library(notify FUNCTIONS
  notify_init
  notify_is_initted
  notify_notification_add_action
  notify_notification_new
  notify_notification_show
  notify_set_app_name
)

# Right-to-left text: reordering and Arabic joining, the first time a label
# holds a right-to-left character.
tarnwick_lazy_library(fribidi FUNCTIONS
  fribidi_get_bidi_types
  fribidi_get_bracket_types
  fribidi_get_joining_types
  fribidi_get_par_embedding_levels_ex
  fribidi_join_arabic
  fribidi_shape
)

# Emoji sequences (joined people, flags, keycaps, skin tones) in the colour
# emoji font, the first time text holds an emoji.
tarnwick_lazy_library(harfbuzz FUNCTIONS
  hb_blob_create
  hb_blob_destroy
  hb_buffer_add_utf32
  hb_buffer_create
  hb_buffer_destroy
  hb_buffer_get_glyph_infos
  hb_buffer_guess_segment_properties
  hb_face_create
  hb_face_destroy
  hb_font_create
  hb_font_destroy
  hb_shape
)

# Which installed font has a character the known fallback faces lack.
tarnwick_lazy_library(fontconfig FUNCTIONS
  FcCharSetAddChar
  FcCharSetCreate
  FcCharSetDestroy
  FcCharSetHasChar
  FcConfigSubstitute
  FcDefaultSubstitute
  FcFontSetDestroy
  FcFontSort
  FcInitLoadConfigAndFonts
  FcPatternAddCharSet
  FcPatternAddString
  FcPatternCreate
  FcPatternDestroy
  FcPatternGetCharSet
  FcPatternGetInteger
  FcPatternGetString
)

tarnwick_lazy_library(curl FUNCTIONS
  curl_easy_cleanup
  curl_easy_getinfo
  curl_easy_init
  curl_easy_setopt
  curl_easy_strerror
  curl_global_init
  curl_mime_addpart
  curl_mime_data
  curl_mime_filename
  curl_mime_free
  curl_mime_init
  curl_mime_name
  curl_mime_type
  curl_multi_add_handle
  curl_multi_cleanup
  curl_multi_info_read
  curl_multi_init
  curl_multi_perform
  curl_multi_poll
  curl_multi_remove_handle
  curl_multi_wakeup
  curl_slist_append
  curl_slist_free_all
)
