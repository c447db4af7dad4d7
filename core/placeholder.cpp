// replaced by the byte buffer
