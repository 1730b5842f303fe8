' Wine's engine refuses UBound of a value that is no array as not supported, which reads
' as no member of the module.
x = UBound(5)
