// Lets a layer with only headers be a library.
